/*
 * Searches a smoothed trace for its peak and its level crossings. Where a window lies whole inside
 * the values its width is fixed, so its integer sum alone ranks the deviations and the search can
 * run over running sums; near the ends it goes value by value. The two edge functions build on
 * firstBelow and place a crossing between neighbouring values by straight-line interpolation.
 */
#include "events/smoothed_trace.h"

#include <cmath>

#include "events/window_sums.h"

namespace virelo {

int64_t SmoothedTrace::peakWithin(int64_t from, int64_t until) const {
    int64_t peak = from;
    double highest = (*this)[from];
    const int64_t innerFirst = std::max(from, half_);
    const int64_t innerLast = std::min(until, size_ - half_) - 1;
    for (int64_t i = from + 1; i < std::min(innerFirst, until); ++i)
        take(i, peak, highest);
    if (innerFirst <= innerLast && !narrow_) {
        for (int64_t i = innerFirst; i <= innerLast; ++i)
            take(i, peak, highest);
    } else if (innerFirst <= innerLast) {
        // Both pointers are shifted so that ends[i] - starts[i] is the sum of the window centred
        // on i.
        const int64_t* sums = sums_.prepared(innerFirst - half_, innerLast + half_ + 1);
        const int64_t* ends = sums + half_ + 1;
        const int64_t* starts = sums - half_;
        // The highest deviation is the highest sum, or the lowest.
        take(polarity_ > 0 ? FirstHighestWindow(ends, starts, innerFirst, innerLast)
                           : FirstHighestWindow(starts, ends, innerFirst, innerLast),
             peak, highest);
    }
    // When no window lies whole, this loop can meet values the first loop already took; take then
    // changes nothing.
    for (int64_t i = std::max(innerLast + 1, from + 1); i < until; ++i)
        take(i, peak, highest);
    return peak;
}

int64_t SmoothedTrace::firstBelow(int64_t from, int64_t end, int step, double level) const {
    // Inside, where the window is whole, the window's sum is compared.
    const int64_t innerFirst = half_, innerLast = size_ - half_ - 1;
    // Solves polarity * (sum * inverseWidth_ - baseline) < level for polarity * sum. With baseline
    // 100, polarity -1, level 10 and windows of three samples the limit is -270, so sums above 270
    // match. The clamp below keeps the cast to int64_t in range.
    const double limit = (level + polarity_ * baseline_) / inverseWidth_;
    // A whole number is below limit when it is below this.
    const auto whole = static_cast<int64_t>(std::ceil(std::clamp(limit, -1e15, 1e15)));
    int64_t j = from;
    while (j != end) {
        if (j < innerFirst || j > innerLast || !narrow_) {
            if ((*this)[j] < level)
                return j;
            j += step;
            continue;
        }
        // A chunk of the inside at a time.
        const int64_t stop = step > 0 ? std::min({end, innerLast + 1, j + 256})
                                      : std::max({end, innerFirst - 1, j - 256});
        // stop is exclusive, so stop - step is the last window examined in either direction.
        const int64_t low = std::min(j, stop - step), high = std::max(j, stop - step);
        const int64_t* sums = sums_.prepared(low - half_, high + half_ + 1);
        const int64_t* ends = sums + half_ + 1;
        const int64_t* starts = sums - half_;
        // A deviation below level is a sum below (or above) the limit.
        const int64_t found = polarity_ > 0 ? FirstWindowBelow(ends, starts, j, stop, step, whole)
                                            : FirstWindowBelow(starts, ends, j, stop, step, whole);
        if (found != stop)
            return found;
        j = stop;
    }
    return end;
}

LeadingEdge LeadingEdgeOf(const SmoothedTrace& trace, int64_t start, double amplitude) {
    LeadingEdge edge;
    const double levels[3] = {0.9 * amplitude, 0.5 * amplitude, 0.1 * amplitude};
    std::optional<double>* found[3] = {&edge.at90, &edge.at50, &edge.at10};
    int64_t j = start - 1;
    for (int next = 0; next < 3; ++next) {
        // Resumes at the j just found, not beyond it, since one steep step can cross several
        // levels. A level that is not found leaves itself and the lower ones empty.
        j = trace.firstBelow(j, -1, -1, levels[next]);
        if (j < 0)
            break;
        const double value = trace[j], after = trace[j + 1];
        const double step = after - value;
        *found[next] = j + (step > 0 ? (levels[next] - value) / step : 0.0);
    }
    return edge;
}

double FallThrough(const SmoothedTrace& trace, int64_t peak, double level) {
    const int64_t n = trace.size();
    const int64_t j = trace.firstBelow(peak + 1, n, 1, level);
    if (j == n)
        return static_cast<double>(n - 1);
    // Falling from 6 to 2, level 5 lies a quarter of the way, at j - 0.75.
    const double step = trace[j - 1] - trace[j];
    return j - 1 + (step > 0 ? (trace[j - 1] - level) / step : 0.0);
}

}  // namespace virelo
