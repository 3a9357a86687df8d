#pragma once

#include <array>
#include <cstdint>

#include "common/rounding.h"

namespace virelo {

// The trace area's user scale: 12000 x 6000 units, a grid of 600-unit cells,
// 20 across and 10 down; the centre line at 3000.
constexpr int kTraceWidth = 12000;
constexpr int kTraceHeight = 6000;
constexpr int kTraceCentre = kTraceHeight / 2;
constexpr int kGridCell = 600;

// The panel around the trace area, and where the trace area sits in it.
constexpr int kPanelScaleWidth = 12600;
constexpr int kPanelScaleHeight = 3780;
constexpr int kPanelWidthTwips = 14000;
constexpr int kPanelHeightTwips = 3800;
constexpr int kTraceWidthTwips = 12800;
constexpr int kTraceHeightTwips = 3000;
constexpr int kTraceTopTwips = 249;

// TriggerLevels: the centre line plus 0 to 5 grid cells, in y units of the
// lower half.
constexpr std::array<int, 6> kTriggerLevels{3000, 3600, 4200, 4800, 5400, 6000};

// Whole scale units between two samples: the trace width over the samples of
// one screen, halves to even (12000 / (100 x 20) = 6).
inline int XStepFor(double samplesPerSecond, double secondsPerScreen) {
    return static_cast<int>(RoundHalfEven(kTraceWidth / (samplesPerSecond * secondsPerScreen)));
}

// How fast traces cross the screen: the sample rate of a session and the
// seconds one screen spans, as the settings hold them.
struct TimeScale {
    double samplesPerSecond = 100;
    double secondsPerScreen = 20;
    int xStep() const { return XStepFor(samplesPerSecond, secondsPerScreen); }
};

// y of a sample 0..255 before the mirror about the centre line.
inline int SampleY(int sample) {
    return static_cast<int>(RoundHalfEven(sample * static_cast<double>(kTraceHeight) / 256.0));
}

// True when y lies beyond trigger level `level` (a y value of the lower half,
// 3000 + cells x 600) above or below the centre line.
inline bool BeyondLevel(int y, int level) {
    return y > level || y < kTraceHeight - level;
}

// What the scale labels show for S seconds per screen and zoom factor Z.
struct ScaleLabelValues {
    double secondsPerCell;
    double secondsPerScreen;
};
inline ScaleLabelValues ScaleLabelsFor(double secondsPerScreen, double zoom) {
    if (zoom > 0)
        return {secondsPerScreen / 20 * zoom, secondsPerScreen * zoom};
    return {secondsPerScreen / 20, secondsPerScreen};
}

}  // namespace virelo
