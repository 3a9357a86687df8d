#pragma once

#include <array>
#include <optional>

namespace virelo {

// Seconds per screen by table position 1..11 (position 0 holds the last
// usable position), and the zoom factors by position 1..17 (likewise).
constexpr std::array<double, 12> kSecondsPerScreenTable = {11, 0.1, 0.2, 0.4, 1,   2,
                                                           4,  10,  20,  40,  100, 200};
constexpr std::array<double, 18> kZoomTable = {17, 0.5, 1,  2,   4,   6,   8,   10,  14,
                                               20, 30,  40, 100, 200, 400, 600, 800, 1000};
constexpr int kSecondsPerScreenStartPosition = 8;
constexpr int kZoomStartPosition = 2;
constexpr int kSlowestSpeed = 8;

// The next position of a table in either direction, or nothing at its end.
inline std::optional<int> StepPosition(int position, int step, int lastPosition) {
    int next = position + step;
    if (next < 1 || next > lastPosition)
        return std::nullopt;
    return next;
}

// The speed buttons: "-" adds 1 below 8, "+" takes 1 away from 1 up; the
// new value, or nothing when the button does nothing.
inline std::optional<double> SlowerSpeed(double speed) {
    if (speed < kSlowestSpeed)
        return speed + 1;
    return std::nullopt;
}
inline std::optional<double> FasterSpeed(double speed) {
    if (speed >= 1)
        return speed - 1;
    return std::nullopt;
}

}  // namespace virelo
