#include "events/event_shape.h"

#include <algorithm>
#include <cmath>

#include "common/byte_figures.h"
#include "events/edge_fit.h"
#include "events/smoothed_trace.h"

namespace virelo {
namespace {

// An event that goes on this many samples after its crossing is looked
// over roughly on the means of blocks of sixteen samples.
constexpr int64_t kLongEvent = 2048;
// A trace smoothed over this many samples or more is followed on the
// blocks' means as well: its value moves too little within a block to
// matter.
constexpr int kBlockedWidth = 64;

}  // namespace

std::optional<EventShape> MeasureEvent(std::span<const uint8_t> samples, double baseline,
                                       int polarity, int64_t crossing, int smoothing,
                                       EventShapeScratch& scratch) {
    const int64_t n = static_cast<int64_t>(samples.size());
    if (n < 3 || crossing < 0 || crossing >= n)
        return std::nullopt;
    const size_t blockCount = samples.size() / kSumBlock;
    auto& blockRunning = scratch.blockRunning;
    if (blockRunning.size() < blockCount + 1)
        blockRunning.resize(blockCount + 1);
    RunningSumsOfSixteens(samples.data(), static_cast<int64_t>(blockCount), blockRunning.data());
    const SignalSums each(samples, scratch, 1);
    const SignalSums blocks(samples, scratch, kSumBlock);
    const bool longEvent = n - crossing > kLongEvent;
    // A trace over `width` samples, on the blocks where it is wide enough.
    auto traceOver = [&](int width) {
        if (width < kBlockedWidth || blocks.size() < 8)
            return SmoothedTrace(each, baseline, polarity, width);
        const int blockWidth =
            std::max(1, static_cast<int>(std::lround(double(width) / kSumBlock)));
        return SmoothedTrace(blocks, baseline, polarity, blockWidth | 1);
    };

    // A first look, over the samples smoothed a little (over the blocks'
    // means for a long event), for the event's extent.
    const SmoothedTrace trace = longEvent ? SmoothedTrace(blocks, baseline, polarity, 1)
                                          : SmoothedTrace(each, baseline, polarity, smoothing);
    const SignalSums& roughSums = trace.sums();
    const int64_t roughPeakAt =
        trace.peakWithin(roughSums.valuesOf(crossing, n).first, trace.size());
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
    const SmoothedTrace wideTrace = traceOver(wide);
    EventShape shape;
    // Every peak lies above half the amplitude, so within a half width of
    // the rough one.
    const int64_t span = static_cast<int64_t>(std::ceil(roughWidth)) + wide;
    const int64_t nearFrom = std::max(crossing, roughPeak - span);
    const int64_t nearUntil = std::min(n, roughPeak + span + 1);
    const auto [wideFrom, wideUntil] = wideTrace.sums().valuesOf(nearFrom, nearUntil);
    const int64_t widePeak = wideTrace.peakWithin(wideFrom, wideUntil);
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
    const SmoothedTrace timingTrace = traceOver(timing);
    const SignalSums& timingSums = timingTrace.sums();
    const auto [timingFrom, timingUntil] = timingSums.valuesOf(nearFrom, nearUntil);
    const int64_t peak = timingTrace.peakWithin(timingFrom, timingUntil);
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
