#pragma once

#include <functional>
#include <optional>

#include "update/wake_timer.h"

namespace virelo::testing {

// A wake-up on a clock that moves only when the test moves it. Moving it
// runs the wake-ups that fall due on the way, each at its own time.
class FakeWakeTimer final : public WakeTimer {
  public:
    int64_t nowMs() const override { return nowMs_; }
    void wakeAt(int64_t atMs, std::function<void()> due) override {
        atMs_ = atMs;
        due_ = std::move(due);
    }
    void cancel() override {
        atMs_.reset();
        due_ = nullptr;
    }

    void advanceMs(int64_t ms) {
        int64_t target = nowMs_ + ms;
        while (atMs_ && *atMs_ <= target) {
            nowMs_ = std::max(nowMs_, *atMs_);
            std::function<void()> due = std::move(due_);
            cancel();
            due();
        }
        nowMs_ = target;
    }
    std::optional<int64_t> wakeTime() const { return atMs_; }

  private:
    int64_t nowMs_ = 500'000;
    std::optional<int64_t> atMs_;
    std::function<void()> due_;
};

}  // namespace virelo::testing
