#pragma once

// Anchors for the device benchmarks: the cheapest exchanges this machine
// allows between two processes, measured in the same run as the figure they
// anchor, so that a ratio to them means the same on any machine.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "device/process_state.h"

namespace virelo::bench {

using vx310::ProcessGone;

// A child process that answers on a shared word: spinning, or asleep on a
// futex until it is woken. The fastest exchanges there are with a peer that
// spins and with one that sleeps.
class AnchorPeer {
  public:
    enum class Mode { Spinning, Sleeping };

    explicit AnchorPeer(Mode mode);
    ~AnchorPeer();
    AnchorPeer(const AnchorPeer&) = delete;
    AnchorPeer& operator=(const AnchorPeer&) = delete;

    // One exchange: ask, wake the peer if it sleeps, spin for its answer.
    double RoundTripUs();

  private:
    std::atomic_ref<int32_t> Word() { return std::atomic_ref<int32_t>(*word_); }
    void Wake();
    [[noreturn]] void Serve();

    Mode mode_;
    int32_t* word_ = nullptr;
    pid_t pid_ = -1;
};

// The processor time of the least a pair of processes can do for one
// exchange at a pace: the asker sleeps until its time, wakes the answerer
// with a futex and sleeps on the futex until the answer; the answerer sleeps
// on the futex, answers and wakes the asker. Nobody spins.
struct FutexPairCpu {
    double askerPct = 0;     // of one processor
    double answererPct = 0;  // of one processor
};
FutexPairCpu MeasureFutexPair(int exchangesPerSecond, int seconds);

// The processor time a process has used, all its threads, in seconds.
double CpuSecondsOf(pid_t pid);

// Sleeps until the monotonic clock reaches deadline; deadline then moves on
// by periodNs.
void SleepForPeriod(struct timespec& deadline, long periodNs);

}  // namespace virelo::bench
