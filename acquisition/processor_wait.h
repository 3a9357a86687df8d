#pragma once

#include <cstdint>
#include <optional>

namespace virelo {

// How long the calling thread has waited, runnable, for a processor since it
// started (the kernel's run-queue delay of the thread). Open it on the thread
// it measures.
class ThreadProcessorWait {
  public:
    ThreadProcessorWait();
    ~ThreadProcessorWait();
    ThreadProcessorWait(const ThreadProcessorWait&) = delete;
    ThreadProcessorWait& operator=(const ThreadProcessorWait&) = delete;

    // Nothing when the system does not tell.
    std::optional<int64_t> waitedNs() const;

  private:
    int fd_ = -1;
};

// Tells from readings of a thread's wait for a processor when the machine
// is busy: the thread waited more than kBusyPercent of the time in
// kBusyWindows windows in a row. Readings are wanted once per window.
class BusyMachineWatch {
  public:
    static constexpr int64_t kWindowNs = 100'000'000;
    static constexpr int64_t kBusyPercent = 3;
    static constexpr int kBusyWindows = 2;

    // Whether a reading is due now.
    bool due(int64_t nowNs) const { return nowNs >= windowEndNs_; }
    // Takes a reading (the clock, the thread's wait so far); true when the
    // machine has been busy in enough windows in a row.
    bool busy(int64_t nowNs, int64_t waitedNs);

  private:
    int64_t windowStartNs_ = 0;
    int64_t windowEndNs_ = 0;
    int64_t waitedAtStartNs_ = 0;
    bool started_ = false;
    int busyWindows_ = 0;
};

}  // namespace virelo
