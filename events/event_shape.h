#pragma once

#include <cstdint>
#include <optional>
#include <span>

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
// after its return) are given: the trace smoothed over `smoothing` samples,
// the deviation from baseline taken in the direction of polarity (+1, -1).
// The peak is looked for from `crossing` on (where the trace crossed the
// threshold). The amplitude is the peak of the trace smoothed over a sixth
// of the half width; the onset is where the line fitted to the leading
// edge between 10 % and 50 % of the amplitude meets the baseline. Nothing
// when the samples do not hold the whole leading edge (the event began
// before them).
std::optional<EventShape> MeasureEvent(std::span<const uint8_t> samples, double baseline,
                                       int polarity, int64_t crossing, int smoothing);

}  // namespace virelo
