#include "events/event_shape.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "common/byte_figures.h"
#include "events/window_sums.h"

namespace virelo {
namespace {

constexpr int kBlock = 16;
// An event that goes on this many samples after its crossing is looked
// over roughly on the means of blocks of sixteen samples.
constexpr int64_t kLongEvent = 2048;
// A trace smoothed over this many samples or more is followed on the
// blocks' means as well: its value moves too little within a block to
// matter.
constexpr int kBlockedWidth = 64;

// The running sums of an event's samples, taken one by one or in blocks of
// sixteen. The samples' sums are worked out a chunk at a time where they are
// first read, so a look at a few places of a long event does not sum it all.
class SignalSums {
  public:
    // The scratch's blockRunning holds the sums of the blocks before each
    // block boundary; its sampleRunning and filled are used for samples.
    SignalSums(std::span<const uint8_t> samples, EventShapeScratch& scratch, int blockSize)
        : samples_(samples),
          blockSize_(blockSize),
          size_(blockSize == 1 ? static_cast<int64_t>(samples.size())
                               : static_cast<int64_t>(samples.size()) / kBlock),
          blockRunning_(scratch.blockRunning.data()),
          sampleRunning_(scratch.sampleRunning),
          filled_(scratch.filled) {
        if (blockSize == 1) {
            if (sampleRunning_.size() < samples.size() + 1)
                sampleRunning_.resize(samples.size() + 1);
            filled_.assign(samples.size() / kChunk + 1, 0);
        }
    }

    int blockSize() const { return blockSize_; }
    // Values: samples, or whole blocks.
    int64_t size() const { return size_; }
    // The sum of the values before value i (0..size()).
    int64_t operator()(int64_t i) const {
        if (blockSize_ != 1)
            return blockRunning_[static_cast<size_t>(i)];
        const size_t chunk = static_cast<size_t>(i) / kChunk;
        if (!filled_[chunk])
            fill(chunk);
        return sampleRunning_[static_cast<size_t>(i)];
    }
    // The sums of values from..to (0..size()) worked out; all of them.
    const int64_t* prepared(int64_t from, int64_t to) const {
        if (blockSize_ != 1)
            return blockRunning_;
        for (size_t chunk = static_cast<size_t>(from) / kChunk;
             chunk <= static_cast<size_t>(to) / kChunk; ++chunk) {
            if (!filled_[chunk])
                fill(chunk);
        }
        return sampleRunning_.data();
    }
    // The sample value `index` (or a place between two) stands for: its
    // block's middle.
    double sampleOf(double index) const { return index * blockSize_ + (blockSize_ - 1) / 2.0; }
    // The values that stand for samples from..until - 1, at least one.
    std::pair<int64_t, int64_t> valuesOf(int64_t from, int64_t until) const {
        const int64_t first = std::min(from / blockSize_, size_ - 1);
        return {first,
                std::clamp<int64_t>((until + blockSize_ - 1) / blockSize_, first + 1, size_)};
    }

  private:
    static constexpr size_t kChunk = 64;  // samples, a whole number of blocks

    void fill(size_t chunk) const {
        const size_t first = chunk * kChunk;
        const size_t end = std::min(first + kChunk, samples_.size() + 1);
        int64_t sum = blockRunning_[first / kBlock];
        for (size_t i = first; i < end; ++i) {
            sampleRunning_[i] = sum;
            if (i < samples_.size())
                sum += samples_[i];
        }
        filled_[chunk] = 1;
    }

    std::span<const uint8_t> samples_;
    int blockSize_;
    int64_t size_;
    const int64_t* blockRunning_;
    std::vector<int64_t>& sampleRunning_;
    std::vector<uint8_t>& filled_;
};

// The deviations from the baseline, averaged over `width` values centred
// on each (fewer at the ends), worked out where they are read.
class Trace {
  public:
    Trace(const SignalSums& sums, double baseline, int polarity, int width)
        : sums_(sums),
          baseline_(baseline),
          polarity_(polarity),
          half_(width / 2),
          size_(sums.size()),
          inverseWidth_(1.0 / static_cast<double>((2 * half_ + 1) * sums.blockSize())),
          narrow_((2 * half_ + 1) * sums.blockSize() * 255 < (int64_t{1} << 31)) {}

    const SignalSums& sums() const { return sums_; }
    int64_t size() const { return size_; }
    double operator[](int64_t i) const {
        if (i >= half_ && i + half_ < size_) {
            const double mean =
                static_cast<double>(sums_(i + half_ + 1) - sums_(i - half_)) * inverseWidth_;
            return polarity_ * (mean - baseline_);
        }
        const int64_t from = std::max<int64_t>(0, i - half_);
        const int64_t to = std::min<int64_t>(size_, i + half_ + 1);
        const double mean = static_cast<double>(sums_(to) - sums_(from)) /
                            static_cast<double>((to - from) * sums_.blockSize());
        return polarity_ * (mean - baseline_);
    }

    // The first value of from..until - 1 where the trace is highest. Where
    // the window lies whole inside the values its sum alone decides.
    int64_t peakWithin(int64_t from, int64_t until) const {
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
            const int64_t* sums = sums_.prepared(innerFirst - half_, innerLast + half_ + 1);
            const int64_t* ends = sums + half_ + 1;
            const int64_t* starts = sums - half_;
            // The highest deviation is the highest sum, or the lowest.
            take(polarity_ > 0 ? FirstHighestWindow(ends, starts, innerFirst, innerLast)
                               : FirstHighestWindow(starts, ends, innerFirst, innerLast),
                 peak, highest);
        }
        for (int64_t i = std::max(innerLast + 1, from + 1); i < until; ++i)
            take(i, peak, highest);
        return peak;
    }

    // The first of from, from + step, ... (step 1 or -1) before `end` where
    // the trace lies below level; end for none.
    int64_t firstBelow(int64_t from, int64_t end, int step, double level) const {
        // Inside, where the window is whole, the window's sum is compared.
        const int64_t innerFirst = half_, innerLast = size_ - half_ - 1;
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
            const int64_t low = std::min(j, stop - step), high = std::max(j, stop - step);
            const int64_t* sums = sums_.prepared(low - half_, high + half_ + 1);
            const int64_t* ends = sums + half_ + 1;
            const int64_t* starts = sums - half_;
            // A deviation below level is a sum below (or above) the limit.
            const int64_t found = polarity_ > 0
                                      ? FirstWindowBelow(ends, starts, j, stop, step, whole)
                                      : FirstWindowBelow(starts, ends, j, stop, step, whole);
            if (found != stop)
                return found;
            j = stop;
        }
        return end;
    }

  private:
    void take(int64_t i, int64_t& peak, double& highest) const {
        const double value = (*this)[i];
        if (value > highest || (value == highest && i < peak)) {
            highest = value;
            peak = i;
        }
    }

    const SignalSums& sums_;
    double baseline_;
    int polarity_;
    int64_t half_;
    int64_t size_;
    double inverseWidth_;
    bool narrow_;  // every window's sum fits in 32 bits
};

int64_t PeakOf(const Trace& trace, int64_t from, int64_t until) {
    return trace.peakWithin(from, until);
}

// Where the trace last rose through 10 %, 50 % and 90 % of amplitude before
// `start`, in one pass back (a lower level is crossed no later than a
// higher one).
struct LeadingEdge {
    std::optional<double> at10, at50, at90;
};
LeadingEdge LeadingEdgeOf(const Trace& trace, int64_t start, double amplitude) {
    LeadingEdge edge;
    const double levels[3] = {0.9 * amplitude, 0.5 * amplitude, 0.1 * amplitude};
    std::optional<double>* found[3] = {&edge.at90, &edge.at50, &edge.at10};
    int64_t j = start - 1;
    for (int next = 0; next < 3; ++next) {
        j = trace.firstBelow(j, -1, -1, levels[next]);
        if (j < 0)
            break;
        const double value = trace[j], after = trace[j + 1];
        const double step = after - value;
        *found[next] = j + (step > 0 ? (levels[next] - value) / step : 0.0);
    }
    return edge;
}

// Where the trace first fell through level after the peak; the last sample
// when it never did.
double FallThrough(const Trace& trace, int64_t peak, double level) {
    const int64_t n = trace.size();
    const int64_t j = trace.firstBelow(peak + 1, n, 1, level);
    if (j == n)
        return static_cast<double>(n - 1);
    const double step = trace[j - 1] - trace[j];
    return j - 1 + (step > 0 ? (trace[j - 1] - level) / step : 0.0);
}

// The sums a least-squares fit over `count` samples needs, with t the
// place from the first on and y the deviation: the sums of t⁰..t⁴ and of
// y, t y and t² y.
struct FitSums {
    double t[5] = {0, 0, 0, 0, 0};
    double y[3] = {0, 0, 0};
};
FitSums FitSumsOf(const ByteMoments& moments, double baseline, int polarity, int64_t count) {
    FitSums sums;
    // The sums of the powers of 0..n, by their closed forms.
    const double n = static_cast<double>(count - 1);
    sums.t[0] = n + 1;
    sums.t[1] = n * (n + 1) / 2;
    sums.t[2] = n * (n + 1) * (2 * n + 1) / 6;
    sums.t[3] = sums.t[1] * sums.t[1];
    sums.t[4] = n * (n + 1) * (2 * n + 1) * (3 * n * n + 3 * n - 1) / 30;
    sums.y[0] = polarity * (static_cast<double>(moments.sum) - baseline * sums.t[0]);
    sums.y[1] = polarity * (static_cast<double>(moments.firstMoment) - baseline * sums.t[1]);
    sums.y[2] = polarity * (static_cast<double>(moments.secondMoment) - baseline * sums.t[2]);
    return sums;
}

// The moments of samples first..last (t from first on), the earlier part
// first..split - 1 given: the rest is added, moved on to its place.
ByteMoments MomentsContinued(std::span<const uint8_t> samples, int64_t first, int64_t split,
                             int64_t last, ByteMoments earlier) {
    if (last < split)
        return earlier;
    const ByteMoments rest = MomentsOfBytes(samples.data() + split, last - split + 1);
    const int64_t shift = split - first;
    earlier.sum += rest.sum;
    earlier.firstMoment += rest.firstMoment + shift * rest.sum;
    earlier.secondMoment +=
        rest.secondMoment + 2 * shift * rest.firstMoment + shift * shift * rest.sum;
    return earlier;
}

struct Line {
    double intercept = 0;
    double slope = 0;
};

// The least-squares line through the deviations of `count` samples from
// first on, from their moments.
std::optional<Line> FitLine(const ByteMoments& moments, double baseline, int polarity,
                            int64_t first, int64_t count) {
    const double n = static_cast<double>(count);
    if (n < 2)
        return std::nullopt;
    const FitSums sums = FitSumsOf(moments, baseline, polarity, count);
    const double sumX = sums.t[1], sumXX = sums.t[2], sumY = sums.y[0], sumXY = sums.y[1];
    const double spread = n * sumXX - sumX * sumX;
    if (spread <= 0)
        return std::nullopt;
    Line line;
    line.slope = (n * sumXY - sumX * sumY) / spread;
    line.intercept = (sumY - line.slope * sumX) / n - line.slope * static_cast<double>(first);
    return line;
}

// Where the least-squares parabola through the deviations of samples
// first..last (their moments given) comes down to the baseline before
// first: a leading edge that starts steep and slows towards its peak meets
// the baseline there, where a straight line would meet it too early.
// Nothing when the parabola does not come down to it or bends the other
// way.
std::optional<double> ParabolaFoot(const ByteMoments& moments, double baseline, int polarity,
                                   int64_t first, int64_t last) {
    const int64_t count = last - first + 1;
    if (count < 4)
        return std::nullopt;
    // Centred and scaled for a well-conditioned system: u = t / scale - 1.
    const double centre = 0.5 * static_cast<double>(first + last);
    const double scale = 0.5 * static_cast<double>(last - first);
    const FitSums sums = FitSumsOf(moments, baseline, polarity, count);
    // The sums over u from those over t, by the binomial expansion of
    // (t / scale - 1)^k.
    double scalePowers[5] = {1, 0, 0, 0, 0};
    for (int j = 1; j < 5; ++j)
        scalePowers[j] = scalePowers[j - 1] / scale;
    const double binomial[5][5] = {
        {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 2, 1, 0, 0}, {1, 3, 3, 1, 0}, {1, 4, 6, 4, 1}};
    double s[5] = {0, 0, 0, 0, 0}, t[3] = {0, 0, 0};
    for (int k = 0; k < 5; ++k) {
        for (int j = 0; j <= k; ++j) {
            const double factor = binomial[k][j] * scalePowers[j] * ((k - j) % 2 == 0 ? 1 : -1);
            s[k] += factor * sums.t[j];
            if (k < 3)
                t[k] += factor * sums.y[j];
        }
    }
    // Normal equations for y = a + b u + c u², by Cramer's rule.
    const double m[3][3] = {{s[0], s[1], s[2]}, {s[1], s[2], s[3]}, {s[2], s[3], s[4]}};
    auto det = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det(m);
    if (std::abs(d) < 1e-12)
        return std::nullopt;
    double coefficients[3];
    for (int k = 0; k < 3; ++k) {
        double replaced[3][3];
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                replaced[r][c] = c == k ? t[r] : m[r][c];
        }
        coefficients[k] = det(replaced) / d;
    }
    const double a = coefficients[0], b = coefficients[1], c = coefficients[2];
    // Rising at the band's start and bending down (or straight).
    if (b - 2 * c <= 0 || c > 0)
        return std::nullopt;
    double u = 0;
    if (std::abs(c) < 1e-12) {
        u = -a / b;
    } else {
        const double discriminant = b * b - 4 * a * c;
        if (discriminant < 0)
            return std::nullopt;
        // The root below the band's vertex on the rising side.
        u = (-b + std::sqrt(discriminant)) / (2 * c);
    }
    return centre + u * scale;
}

}  // namespace

std::optional<EventShape> MeasureEvent(std::span<const uint8_t> samples, double baseline,
                                       int polarity, int64_t crossing, int smoothing,
                                       EventShapeScratch& scratch) {
    const int64_t n = static_cast<int64_t>(samples.size());
    if (n < 3 || crossing < 0 || crossing >= n)
        return std::nullopt;
    const size_t blockCount = samples.size() / kBlock;
    auto& blockSums = scratch.blockSums;
    auto& blockRunning = scratch.blockRunning;
    if (blockSums.size() < blockCount) {
        blockSums.resize(blockCount);
        blockRunning.resize(blockCount + 1);
    }
    SumsOfSixteens(samples.data(), static_cast<int64_t>(blockCount), blockSums.data());
    blockRunning[0] = 0;
    for (size_t k = 0; k < blockCount; ++k)
        blockRunning[k + 1] = blockRunning[k] + blockSums[k];
    const SignalSums each(samples, scratch, 1);
    const SignalSums blocks(samples, scratch, kBlock);
    const bool longEvent = n - crossing > kLongEvent;
    // A trace over `width` samples, on the blocks where it is wide enough.
    auto traceOver = [&](int width) {
        if (width < kBlockedWidth || blocks.size() < 8)
            return Trace(each, baseline, polarity, width);
        const int blockWidth = std::max(1, static_cast<int>(std::lround(double(width) / kBlock)));
        return Trace(blocks, baseline, polarity, blockWidth | 1);
    };

    // A first look, over the samples smoothed a little (over the blocks'
    // means for a long event), for the event's extent.
    const Trace trace = longEvent ? Trace(blocks, baseline, polarity, 1)
                                  : Trace(each, baseline, polarity, smoothing);
    const SignalSums& roughSums = trace.sums();
    const int64_t roughPeakAt = PeakOf(trace, roughSums.valuesOf(crossing, n).first, trace.size());
    const double roughAmplitude = trace[roughPeakAt];
    if (!(roughAmplitude > 0))
        return std::nullopt;
    const LeadingEdge rough = LeadingEdgeOf(trace, roughPeakAt, roughAmplitude);
    if (!rough.at50)
        return std::nullopt;
    const double roughWidth =
        (FallThrough(trace, roughPeakAt, roughAmplitude / 2) - *rough.at50) * roughSums.blockSize();
    const int64_t roughPeak = std::llround(roughSums.sampleOf(static_cast<double>(roughPeakAt)));

    // The amplitude from a trace smoothed over a share of the event's own
    // width: the noise averages out, the peak's shape stays.
    const int wide = std::max(smoothing, static_cast<int>(roughWidth / 6) | 1);
    const Trace wideTrace = traceOver(wide);
    EventShape shape;
    // Every peak lies above half the amplitude, so within a half width of
    // the rough one.
    const int64_t span = static_cast<int64_t>(std::ceil(roughWidth)) + wide;
    const int64_t nearFrom = std::max(crossing, roughPeak - span);
    const int64_t nearUntil = std::min(n, roughPeak + span + 1);
    const auto [wideFrom, wideUntil] = wideTrace.sums().valuesOf(nearFrom, nearUntil);
    const int64_t widePeak = PeakOf(wideTrace, wideFrom, wideUntil);
    shape.peak = std::llround(wideTrace.sums().sampleOf(static_cast<double>(widePeak)));
    shape.amplitude = wideTrace[widePeak];
    if (!(shape.amplitude > 0))
        return std::nullopt;

    // The times from a trace smoothed less, over a quarter of the rise at
    // most, so that the edges keep their place.
    const double roughRise =
        rough.at10 && rough.at90 ? (*rough.at90 - *rough.at10) * roughSums.blockSize() : 0;
    const int timing =
        std::max(smoothing, static_cast<int>(std::min(roughWidth / 6, roughRise / 4)) | 1);
    const Trace timingTrace = traceOver(timing);
    const SignalSums& timingSums = timingTrace.sums();
    const auto [timingFrom, timingUntil] = timingSums.valuesOf(nearFrom, nearUntil);
    const int64_t peak = PeakOf(timingTrace, timingFrom, timingUntil);
    // The leading edge is the one that first reached 90 %: of a double
    // event held as one, the first.
    int64_t high = timingSums.valuesOf(crossing, n).first;
    while (high < peak && timingTrace[high] < 0.9 * shape.amplitude)
        ++high;
    const LeadingEdge edgeAt = LeadingEdgeOf(timingTrace, high, shape.amplitude);
    if (!edgeAt.at10 || !edgeAt.at50 || !edgeAt.at90)
        return std::nullopt;
    const double at10 = timingSums.sampleOf(*edgeAt.at10);
    const double at50 = timingSums.sampleOf(*edgeAt.at50);
    const double at90 = timingSums.sampleOf(*edgeAt.at90);
    shape.rise = std::max(0.0, at90 - at10);
    shape.halfWidth =
        timingSums.sampleOf(FallThrough(timingTrace, peak, 0.5 * shape.amplitude)) - at50;

    // The edge's fits, over 10 % to 50 % and to 90 %, from the raw samples'
    // moments (the longer from the shorter).
    const int64_t edgeFirst = static_cast<int64_t>(std::ceil(at10));
    const int64_t halfLast = std::max(edgeFirst - 1, static_cast<int64_t>(std::floor(at50)));
    const int64_t edgeLast = std::max(halfLast, static_cast<int64_t>(std::floor(at90)));
    const ByteMoments toHalf = MomentsOfBytes(samples.data() + edgeFirst, halfLast - edgeFirst + 1);
    const ByteMoments toHigh = MomentsContinued(samples, edgeFirst, halfLast + 1, edgeLast, toHalf);
    const auto edge = FitLine(toHalf, baseline, polarity, edgeFirst, halfLast - edgeFirst + 1);
    const auto foot =
        ParabolaFoot(toHigh, baseline, polarity, edgeFirst, static_cast<int64_t>(std::floor(at90)));
    if (edge && edge->slope > 0) {
        shape.slope = edge->slope;
        // A foot far before the edge is the fit's noise, not the event's.
        const double earliest = at10 - 0.3 * (at90 - at10) - 1;
        const bool footHolds = foot && *foot >= earliest && *foot <= at10;
        const double line = -edge->intercept / edge->slope;
        shape.onset = std::clamp(footHolds ? *foot : line, std::max(0.0, earliest), at10);
    } else {
        shape.slope = at90 > at10 ? 0.8 * shape.amplitude / (at90 - at10) : shape.amplitude;
        shape.onset = at10;
    }
    return shape;
}

}  // namespace virelo
