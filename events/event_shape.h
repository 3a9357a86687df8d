#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace virelo {

// The measures of one event in its samples, in samples and steps (the
// stored sample's unit).
struct EventShape {
    double onset = 0;  // where the leading edge leaves the baseline
    int64_t peak = 0;
    double amplitude = 0;  // from the baseline, in the event's direction
    double rise = 0;       // 10 % to 90 %
    double halfWidth = 0;  // between the crossings of half the amplitude
    double slope = 0;      // of the leading edge, steps a sample
};

// Measures the event whose samples (from well before its leading edge to
// after its return) are given, its deviation from baseline taken in the
// direction of polarity (+1, -1), from `crossing` on (where the trace
// crossed the threshold). The amplitude is the peak of the trace smoothed
// over a sixth of the half width; rise, half width and the edge's levels
// come from a trace smoothed over `smoothing` samples or a quarter of the
// rise, whichever is more; the leading edge is the first to reach 90 % (of
// a double event held as one, the first's). The onset is where the
// parabola fitted to the raw edge between 10 % and 90 % comes down to the
// baseline (a straight line over 10 % to 50 % when the parabola does not
// hold). Nothing when the samples do not hold the whole leading edge (the
// event began before them).
std::optional<EventShape> MeasureEvent(std::span<const uint8_t> samples, double baseline,
                                       int polarity, int64_t crossing, int smoothing,
                                       struct EventShapeScratch& scratch);

// Room for measuring events one after another, kept from one to the next
// so that measuring allocates nothing once it has seen the longest.
struct EventShapeScratch {
    std::vector<int64_t> blockRunning;
    std::vector<int64_t> sampleRunning;
    std::vector<uint8_t> filled;
};

}  // namespace virelo
