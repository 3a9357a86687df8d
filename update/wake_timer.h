#pragma once

#include <QTimer>
#include <cstdint>
#include <functional>

#include "common/clock.h"

namespace virelo {

// A clock and one wake-up call on it, so that a wait of many seconds runs on
// the event loop in the program and on a clock moved by hand in tests.
class WakeTimer {
  public:
    virtual ~WakeTimer() = default;
    virtual int64_t nowMs() const = 0;
    // Calls due once the clock has reached atMs, from the event loop, never
    // from inside this call (a time already passed gives the next turn of
    // the loop). Replaces a wake-up asked for earlier.
    virtual void wakeAt(int64_t atMs, std::function<void()> due) = 0;
    // Drops the wake-up asked for, if any.
    virtual void cancel() = 0;
};

// The program's wake-up: a single-shot timer on a Clock.
class QtWakeTimer final : public WakeTimer {
  public:
    explicit QtWakeTimer(const Clock& clock);

    int64_t nowMs() const override { return clock_.nowMs(); }
    void wakeAt(int64_t atMs, std::function<void()> due) override;
    void cancel() override;

  private:
    const Clock& clock_;
    QTimer timer_;
    std::function<void()> due_;
};

}  // namespace virelo
