#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "acquisition/device_link.h"
#include "acquisition/tick_schedule.h"

namespace virelo {

// The monotonic clock the sampling thread reads and sleeps on. The program
// uses the system's; tests use one they move by hand.
class TickTimer {
  public:
    virtual ~TickTimer() = default;
    virtual int64_t nowNs() = 0;
    // Returns when the clock has reached untilNs or stopping is set.
    virtual void sleepUntil(int64_t untilNs, const std::atomic<bool>& stopping) = 0;
};

// CLOCK_MONOTONIC with absolute-deadline sleeps (no drift, no rounding to
// milliseconds).
class MonotonicTickTimer final : public TickTimer {
  public:
    int64_t nowNs() override;
    void sleepUntil(int64_t untilNs, const std::atomic<bool>& stopping) override;
};

// One frame read by the sampling thread, with the tick it belongs to.
struct TickFrame {
    int64_t tick = 0;    // 1 for the first deadline after the start
    int64_t lateNs = 0;  // how long after its deadline the read began
    // How long the recorder was silent before it delivered this frame (0:
    // it answered at once). The ticks skipped meanwhile are missing.
    int64_t silentNs = 0;
    SampleFrame frame{};
};

// The live session's timing: a thread that reads one frame at every
// deadline of its TickSchedule (sleeping until each with an absolute-deadline
// sleep on the monotonic clock) and hands it, with its tick number, to the
// consuming thread through a single-producer single-consumer ring. When the
// thread falls behind, the ticks that fell due are read one after another
// until the schedule has caught up. When the recorder is silent (a slow
// server, a source with nothing new), the thread waits for it and then
// carries on at the schedule's latest tick: the ticks of the silence are
// missing, never made up. A recorder that is gone ends the reads with an end
// mark. A consumer that stops taking frames (a pause, a dialog) never
// delays the reads: frames wait in the ring, and when the ring is full the
// newest are dropped and counted, which shows as a gap in the tick numbers.
class SampleReader {
  public:
    // Frames the ring holds: 22 minutes at 100 per second.
    static constexpr size_t kCapacity = size_t{1} << 17;

    // Reads through link, paced by timer (the system's monotonic clock when
    // null).
    explicit SampleReader(DeviceLink& link, TickTimer* timer = nullptr,
                          size_t capacity = kCapacity);
    ~SampleReader();
    SampleReader(const SampleReader&) = delete;
    SampleReader& operator=(const SampleReader&) = delete;

    // Starts reading at the schedule's ticks (its start is a reading of the
    // timer).
    void start(const TickSchedule& schedule);
    // Ends the thread and joins it. Frames not taken stay in the ring.
    void stop();
    bool running() const { return thread_.joinable(); }

    // Takes the oldest frame; false when none is waiting.
    bool pop(TickFrame& out);
    size_t waiting() const;
    uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

    // A descriptor that becomes readable when a frame is added after
    // wakeOnNextFrame() (an eventfd), and when the reads end; read it to
    // clear it. Frames added while the consumer is still taking them do not
    // signal it: one wake-up per batch, not per frame.
    int notifyFd() const { return eventFd_; }
    void clearNotification();
    // The consumer has found the ring empty, or leaves it for now: the next
    // frame signals the descriptor. True when frames came in the meantime
    // (they may be taken at once).
    bool wakeOnNextFrame();

    TickTimer& timer() { return *timer_; }
    // The reads ended because the recorder is gone (once the frames before
    // have been taken), and why.
    bool ended() const { return ended_.load(std::memory_order_acquire); }
    const ReadOutcome& endOutcome() const { return endOutcome_; }
    // Since when (on the timer) a read has waited for a silent recorder; 0
    // while the recorder answers.
    int64_t silentSinceNs() const { return silentSinceNs_.load(std::memory_order_relaxed); }

  private:
    void run(TickSchedule schedule);
    ReadOutcome waitForRecorder(TickFrame& frame, int64_t tick, const TickSchedule& schedule);
    void push(const TickFrame& frame);

    DeviceLink& link_;
    MonotonicTickTimer ownTimer_;
    TickTimer* timer_;
    std::vector<TickFrame> ring_;
    std::atomic<size_t> head_{0};  // next slot to write (producer)
    std::atomic<size_t> tail_{0};  // next slot to read (consumer)
    std::atomic<uint64_t> dropped_{0};
    std::atomic<bool> stopping_{false};
    std::atomic<int64_t> silentSinceNs_{0};
    std::atomic<bool> ended_{false};
    std::atomic<bool> wakeWanted_{true};
    ReadOutcome endOutcome_;  // written before ended_ is set
    int eventFd_ = -1;
    std::thread thread_;
};

}  // namespace virelo
