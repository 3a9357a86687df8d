#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "common/byte_figures.h"

namespace virelo {

// Least-squares fits through an event's leading edge, from the exact
// moments of its samples.

// The moments of samples first..last (t from first on), the earlier part
// first..split - 1 given: the rest is added, moved on to its place.
ByteMoments MomentsContinued(std::span<const uint8_t> samples, int64_t first, int64_t split,
                             int64_t last, ByteMoments earlier);

struct Line {
    double intercept = 0;
    double slope = 0;
};

// The least-squares line through the deviations of `count` samples from
// first on, from their moments.
std::optional<Line> FitLine(const ByteMoments& moments, double baseline, int polarity,
                            int64_t first, int64_t count);

// Where the least-squares parabola through the deviations of samples
// first..last (their moments given) comes down to the baseline before
// first: a leading edge that starts steep and slows towards its peak meets
// the baseline there, where a straight line would meet it too early.
// Nothing when the parabola does not come down to it or bends the other
// way.
std::optional<double> ParabolaFoot(const ByteMoments& moments, double baseline, int polarity,
                                   int64_t first, int64_t last);

}  // namespace virelo
