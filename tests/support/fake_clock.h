#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "acquisition/sample_reader.h"
#include "common/clock.h"

namespace virelo::testing {

// A clock that moves only when the test moves it.
class FakeClock final : public Clock {
  public:
    int64_t nowMs() const override { return ms_.load(); }
    LocalDateTime localNow() const override;
    void advanceMs(int64_t ms) { ms_ += ms; }
    void setLocal(const LocalDateTime& local);

  private:
    std::atomic<int64_t> ms_{1'000'000};
    mutable std::mutex mutex_;
    LocalDateTime local_{2006, 12, 25, 14, 30, 15};
};

// The sampling thread's clock, moved by the test: a sleep returns once the
// test has moved the clock past its deadline.
class FakeTickTimer final : public TickTimer {
  public:
    int64_t nowNs() override;
    void sleepUntil(int64_t untilNs, const std::atomic<bool>& stopping) override;
    void advanceMs(int64_t ms);

  private:
    std::mutex mutex_;
    std::condition_variable moved_;
    int64_t nowNs_ = 0;
};

}  // namespace virelo::testing
