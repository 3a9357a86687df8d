/*
 * Holds time still until a test moves it, with a mutex guarding what the test and the sampling
 * thread share.
 */
#include "tests/support/fake_clock.h"

#include <chrono>

namespace virelo::testing {

LocalDateTime FakeClock::localNow() const {
    std::lock_guard lock(mutex_);
    return local_;
}

void FakeClock::setLocal(const LocalDateTime& local) {
    std::lock_guard lock(mutex_);
    local_ = local;
}

int64_t FakeTickTimer::nowNs() {
    std::lock_guard lock(mutex_);
    return nowNs_;
}

void FakeTickTimer::sleepUntil(int64_t untilNs, const std::atomic<bool>& stopping) {
    std::unique_lock lock(mutex_);
    while (nowNs_ < untilNs && !stopping.load()) {
        // The wait is bounded because setting stopping does not notify moved_; the loop has to
        // look at the flag again by itself.
        moved_.wait_for(lock, std::chrono::milliseconds(5));
    }
}

void FakeTickTimer::advanceMs(int64_t ms) {
    {
        std::lock_guard lock(mutex_);
        nowNs_ += ms * 1'000'000;
    }
    moved_.notify_all();
}

}  // namespace virelo::testing
