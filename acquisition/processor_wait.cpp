/*
 * Reads one thread's processor wait through a descriptor kept open, and compares each reading with
 * the one before to count busy windows in a row.
 */
#include "acquisition/processor_wait.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace virelo {

// The thread's scheduler figures: time on a processor, time waiting for one
// (both in nanoseconds), time slices.
ThreadProcessorWait::ThreadProcessorWait()
    : fd_(open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {}

ThreadProcessorWait::~ThreadProcessorWait() {
    if (fd_ >= 0)
        close(fd_);
}

std::optional<int64_t> ThreadProcessorWait::waitedNs() const {
    if (fd_ < 0)
        return std::nullopt;
    char text[96];
    // Offset 0 on every call, so the one descriptor yields fresh figures each time.
    ssize_t n = pread(fd_, text, sizeof text - 1, 0);
    if (n <= 0)
        return std::nullopt;
    text[n] = '\0';
    char* end = nullptr;
    std::strtoll(text, &end, 10);
    if (end == text)
        return std::nullopt;
    char* waitEnd = nullptr;
    long long waited = std::strtoll(end, &waitEnd, 10);
    if (waitEnd == end || waited < 0)
        return std::nullopt;
    return waited;
}

bool BusyMachineWatch::busy(int64_t nowNs, int64_t waitedNs) {
    if (started_ && nowNs > windowStartNs_) {
        const int64_t waited = waitedNs - waitedAtStartNs_;
        // Strictly more than the share: in a window of 100,000,000 ns a wait of 3,000,000 gives
        // 300,000,000 on both sides, not busy; 4,000,000 is busy.
        const bool busyWindow = waited * 100 > (nowNs - windowStartNs_) * kBusyPercent;
        busyWindows_ = busyWindow ? busyWindows_ + 1 : 0;
    }
    started_ = true;
    windowStartNs_ = nowNs;
    windowEndNs_ = nowNs + kWindowNs;
    waitedAtStartNs_ = waitedNs;
    return busyWindows_ >= kBusyWindows;
}

}  // namespace virelo
