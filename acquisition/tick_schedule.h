#pragma once

#include <cmath>
#include <cstdint>

namespace virelo {

// When the ticks of a live session fall due: tick k at start + k / rate
// seconds, to the nanosecond, each computed from the start, so that no
// rounding piles up: 300 a second is 300 a second, not 1000 / 3 ms rounded.
struct TickSchedule {
    int64_t startNs = 0;
    double samplesPerSecond = 100;

    // Nanoseconds from the start to tick k.
    int64_t offsetNs(int64_t tick) const {
        return static_cast<int64_t>(std::llround(static_cast<long double>(tick) * 1e9L /
                                                 static_cast<long double>(samplesPerSecond)));
    }
    int64_t deadlineNs(int64_t tick) const { return startNs + offsetNs(tick); }
    // The latest tick due at nowNs (0 before the first).
    int64_t tickDueAt(int64_t nowNs) const {
        if (nowNs <= startNs)
            return 0;
        auto tick = static_cast<int64_t>(static_cast<long double>(nowNs - startNs) *
                                         static_cast<long double>(samplesPerSecond) / 1e9L);
        while (tick > 0 && deadlineNs(tick) > nowNs)
            --tick;
        while (deadlineNs(tick + 1) <= nowNs)
            ++tick;
        return tick;
    }
    // Nanoseconds between two ticks, rounded (for choices of pace only).
    int64_t periodNs() const { return offsetNs(1); }
};

}  // namespace virelo
