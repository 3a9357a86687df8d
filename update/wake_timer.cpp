/*
 * Runs one callback at a given clock time through a Qt single-shot timer, where a new request
 * replaces the one before.
 */
#include "update/wake_timer.h"

#include <algorithm>
#include <climits>

namespace virelo {

QtWakeTimer::QtWakeTimer(const Clock& clock) : clock_(clock) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
        // Moved out before the call, so due may itself ask for the next wake-up without
        // overwriting the function being run.
        std::function<void()> due = std::move(due_);
        due_ = nullptr;
        if (due)
            due();
    });
}

void QtWakeTimer::wakeAt(int64_t atMs, std::function<void()> due) {
    due_ = std::move(due);
    int64_t waitMs = std::clamp<int64_t>(atMs - clock_.nowMs(), 0, INT_MAX);
    timer_.start(static_cast<int>(waitMs));
}

void QtWakeTimer::cancel() {
    timer_.stop();
    due_ = nullptr;
}

}  // namespace virelo
