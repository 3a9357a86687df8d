#include "events/channel_event_detector.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "common/byte_figures.h"

namespace virelo {
namespace {

// How long the trace is smoothed over to follow it (and measure its edges).
constexpr double kSmoothingSeconds = 0.05;

int64_t SamplesIn(double seconds, double rate) {
    return std::max<int64_t>(1, std::llround(seconds * rate));
}

// The window holds eight stretches or more, each of 64 to 512 samples.
int StretchFor(int64_t windowSamples) {
    return static_cast<int>(std::clamp<uint64_t>(
        std::bit_floor(static_cast<uint64_t>(std::max<int64_t>(1, windowSamples / 8))),
        ChannelEventDetector::kShortestStretch, ChannelEventDetector::kLongestStretch));
}

}  // namespace

ChannelEventDetector::ChannelEventDetector(int channel, double samplesPerSecond,
                                           const DetectorSettings& settings)
    : channel_(channel),
      rate_(samplesPerSecond),
      stretch_(StretchFor(SamplesIn(settings.baselineSeconds, samplesPerSecond))),
      window_(settings, SamplesIn(settings.baselineSeconds, samplesPerSecond), stretch_) {
    smoothing_ = static_cast<int>(SamplesIn(kSmoothingSeconds, rate_)) | 1;
    smoothing_ = std::min(smoothing_, 63);
    refractorySamples_ = SamplesIn(settings.refractorySeconds, rate_);
    longestSamples_ = SamplesIn(settings.longestEventSeconds, rate_);
    lookbackSamples_ = std::min<int64_t>(
        SamplesIn(std::max(20.0, 2 * settings.fastMaxRiseSeconds), rate_), int64_t{1} << 22);
}

void ChannelEventDetector::feed(const uint8_t* samples, int64_t count, int64_t firstTick) {
    if (count <= 0)
        return;
    const bool fedSinceRestart = !history_.empty() || pendingCount_ > 0;
    if (fedSinceRestart && firstTick != nextTick_)
        breakAtGap();
    if (history_.empty() && pendingCount_ == 0)
        restartTick_ = firstTick - historyBase_;
    nextTick_ = firstTick + count;
    int64_t i = 0;
    while (i < count) {
        if (pendingCount_ == 0 && count - i >= stretch_) {
            takeStretch(samples + i, stretch_);
            i += stretch_;
            continue;
        }
        const int take = static_cast<int>(std::min<int64_t>(stretch_ - pendingCount_, count - i));
        std::memcpy(pending_ + pendingCount_, samples + i, static_cast<size_t>(take));
        pendingCount_ += take;
        i += take;
        if (pendingCount_ == stretch_) {
            pendingCount_ = 0;
            takeStretch(pending_, stretch_);
        }
    }
}

void ChannelEventDetector::breakAtGap() {
    if (pendingCount_ > 0) {
        append(pending_, pendingCount_);
        pendingCount_ = 0;
        examine();
    }
    open_ = false;
    restartAt(historyBase_ + static_cast<int64_t>(history_.size()));
}

void ChannelEventDetector::finish() {
    breakAtGap();
}

std::vector<EventCandidate> ChannelEventDetector::takeClosed() {
    std::vector<EventCandidate> closed;
    closed.swap(closed_);
    return closed;
}

void ChannelEventDetector::takeStretch(const uint8_t* samples, int count) {
    append(samples, count);
    // A stretch that begins inside an event is not the baseline's.
    if (open_) {
        examine();
        return;
    }
    const ByteFigures figures = FiguresOfBytes(samples, count);
    const double baseline = window_.baseline(), threshold = window_.threshold();
    if (window_.ready() && figures.high - baseline <= threshold &&
        baseline - figures.low <= threshold) {
        seen_ += count;
        window_.add(samples, count, static_cast<int>(figures.sum));
        return;
    }
    const size_t closedBefore = closed_.size();
    const int64_t restartsBefore = restartTick_;
    examine();
    // Nor one the trace left the baseline in.
    if (!open_ && closed_.size() == closedBefore && restartTick_ == restartsBefore)
        window_.add(samples, count, static_cast<int>(figures.sum));
}

void ChannelEventDetector::append(const uint8_t* samples, int count) {
    // Between events only the lookback is kept, dropped now and then in
    // one move.
    const size_t keep = static_cast<size_t>(lookbackSamples_ + smoothing_) + kLongestStretch;
    if (!open_ && history_.size() > keep + (size_t{1} << 16)) {
        const size_t drop =
            std::min(history_.size() - keep,
                     static_cast<size_t>(std::max<int64_t>(0, seen_ - historyBase_)));
        history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(drop));
        historyBase_ += static_cast<int64_t>(drop);
    }
    history_.insert(history_.end(), samples, samples + count);
}

void ChannelEventDetector::examine() {
    // (A shift of level restarts the count of samples.)
    auto end = [this] { return historyBase_ + static_cast<int64_t>(history_.size()); };
    while (seen_ < end()) {
        if (open_) {
            followEvent(end());
        } else if (window_.ready()) {
            seen_ = firstCrossing(end());
            if (seen_ < end())
                openEvent(seen_++);
        } else {
            seen_ = end();  // the baseline is still being gathered
        }
    }
}

int64_t ChannelEventDetector::sumOf(int64_t from, int64_t to) const {
    const uint8_t* first = history_.data() + (from - historyBase_);
    int64_t sum = 0;
    for (int64_t k = 0; k < to - from; ++k)
        sum += first[k];
    return sum;
}

void ChannelEventDetector::followEvent(int64_t until) {
    // A whole stretch is taken at once where it can be; where it cannot,
    // the samples are followed one by one for a stretch before trying again.
    while (open_ && seen_ < until) {
        if (!takeRun(until))
            followSamples(std::min(until, seen_ + kLongestStretch));
    }
}

bool ChannelEventDetector::takeRun(int64_t until) {
    const int64_t run = std::min<int64_t>(kLongestStretch, until - seen_) / 16 * 16;
    const int64_t runEnd = seen_ + run;
    if (run == 0 || runEnd - eventFirst_ > longestSamples_ + lookbackSamples_)
        return false;
    // The smoothed values of the run lie on one side of the end's level
    // when every sample in their windows does.
    const int64_t first = std::max(eventFirst_, seen_ - smoothing_ + 1);
    const ByteFigures figures =
        FiguresOfBytes(&history_[static_cast<size_t>(first - historyBase_)], runEnd - first);
    const double level = std::min(eventThreshold_, eventPeak_ / 2);
    if (belowSince_ < 0) {
        const double nearest =
            polarity_ > 0 ? figures.low - eventBaseline_ : eventBaseline_ - figures.high;
        if (nearest < level)
            return false;
        // Far from the end; the peak follows the runs' means.
        const double mean = static_cast<double>(figures.sum) / static_cast<double>(runEnd - first);
        eventPeak_ = std::max(eventPeak_, polarity_ * (mean - eventBaseline_));
        seen_ = runEnd;
        return true;
    }
    const double farthest =
        polarity_ > 0 ? figures.high - eventBaseline_ : eventBaseline_ - figures.low;
    if (farthest >= level)
        return false;
    // Back within the level all along: the event ends once the refractory
    // time has passed.
    const int64_t closing = belowSince_ + refractorySamples_ - 1;
    if (closing < runEnd) {
        seen_ = closing + 1;
        closeEvent(belowSince_);
    } else {
        seen_ = runEnd;
    }
    return true;
}

void ChannelEventDetector::followSamples(int64_t until) {
    // Past this the event is no event: the trace has moved to another level.
    const int64_t last = eventFirst_ + longestSamples_ + lookbackSamples_ - 1;
    // The smoothed trace as the sum over its window (full after the first
    // few samples of a restart), the peak and the end's level as sums too.
    auto levelsFor = [this](double count, double& peakSum, double& endSum) {
        peakSum = (eventPeak_ + polarity_ * eventBaseline_) * count;
        endSum = (std::min(eventThreshold_, eventPeak_ / 2) + polarity_ * eventBaseline_) * count;
    };
    double peakSum = 0, endSum = 0;
    levelsFor(smoothing_, peakSum, endSum);
    // The first sample of the run back within the level that the current
    // sample ends (one past it when the sample is beyond the level).
    int64_t backSince = belowSince_ < 0 ? seen_ : belowSince_;
    // Runs of up to 64 samples are taken at once where their windows are
    // full, the end's level stays what it is and the event can neither end
    // among them nor turn out a shift of level: then only where they lie
    // matters. A run can hold no whole refractory time.
    const int64_t longestRun = std::min<int64_t>(64, (refractorySamples_ - 1) / 16 * 16);
    const bool inRuns = smoothing_ <= 64 && longestRun >= 16;
    int64_t windowFirst = -1;  // of the running sum below; -1: to be summed
    int64_t sum = 0;
    int64_t oneByOneUntil = seen_;  // after a run that could not be taken at once
    while (seen_ < until) {
        const int64_t run = std::min(longestRun, (until - seen_) / 16 * 16);
        if (inRuns && seen_ >= oneByOneUntil && run >= 16 &&
            seen_ - smoothing_ + 1 >= eventFirst_ && seen_ + run - 1 < last) {
            const double limit = std::clamp(polarity_ * endSum, -1e5, 1e5);
            const MovingSums sums = MovingSumsOf(
                &history_[static_cast<size_t>(seen_ - historyBase_)], static_cast<int>(run),
                smoothing_, polarity_ > 0 ? static_cast<int>(std::ceil(limit)) : 1 << 20,
                polarity_ > 0 ? -1 : static_cast<int>(std::floor(limit)));
            const double best = polarity_ > 0 ? sums.highest : -sums.lowest;
            // A higher peak moves the end's level unless it is the threshold
            // already.
            const bool levelHolds = !(best > peakSum) || eventPeak_ / 2 >= eventThreshold_;
            if (!levelHolds) {
                // The level rises with the peak, never above its value at
                // the run's highest: a run that stays beyond that whole
                // (an edge still rising) has no sample back within it.
                const double peak = best / smoothing_ - polarity_ * eventBaseline_;
                const double raisedEnd =
                    (std::min(eventThreshold_, peak / 2) + polarity_ * eventBaseline_) * smoothing_;
                const double nearest = polarity_ > 0 ? sums.lowest : -sums.highest;
                if (nearest >= raisedEnd) {
                    eventPeak_ = peak;
                    levelsFor(smoothing_, peakSum, endSum);
                    backSince = seen_ + run;
                    seen_ += run;
                    windowFirst = -1;
                    continue;
                }
            }
            if (levelHolds) {
                const uint64_t beyond = polarity_ > 0 ? sums.atLeast : sums.atMost;
                const int firstBeyond = beyond ? std::countr_zero(beyond) : 64;
                const int64_t closing = backSince + refractorySamples_ - 1;
                if (closing < seen_ + std::min<int64_t>(firstBeyond, run)) {
                    seen_ = closing + 1;
                    belowSince_ = backSince;
                    closeEvent(belowSince_);
                    return;
                }
                if (beyond)
                    backSince = seen_ + std::bit_width(beyond);
                if (best > peakSum) {
                    eventPeak_ = best / smoothing_ - polarity_ * eventBaseline_;
                    levelsFor(smoothing_, peakSum, endSum);
                }
                seen_ += run;
                windowFirst = -1;
                continue;
            }
            oneByOneUntil = seen_ + 16;
        }
        if (windowFirst < 0) {
            windowFirst = std::max(eventFirst_, seen_ - smoothing_ + 1);
            sum = sumOf(windowFirst, seen_);
        }
        sum += at(seen_);
        double count = smoothing_;
        if (seen_ - windowFirst + 1 > smoothing_) {
            sum -= at(windowFirst++);
        } else {
            count = static_cast<double>(seen_ - windowFirst + 1);
            levelsFor(count, peakSum, endSum);
        }
        const double signedSum = static_cast<double>(polarity_ * sum);
        if (signedSum > peakSum) {
            eventPeak_ = signedSum / count - polarity_ * eventBaseline_;
            levelsFor(count, peakSum, endSum);
        }
        backSince = signedSum >= endSum ? seen_ + 1 : backSince;
        if (count < smoothing_)
            levelsFor(smoothing_, peakSum, endSum);
        if (seen_ + 1 - backSince >= refractorySamples_) {
            belowSince_ = backSince;
            ++seen_;
            closeEvent(belowSince_);
            return;
        }
        if (seen_ >= last) {
            open_ = false;
            restartAt(++seen_);
            return;
        }
        ++seen_;
    }
    belowSince_ = backSince < seen_ ? backSince : -1;
}

int64_t ChannelEventDetector::firstCrossing(int64_t until) const {
    const double high = window_.baseline() + window_.threshold();
    const double low = window_.baseline() - window_.threshold();
    // A whole sample above high or below low, and a whole window's sum.
    auto whole = [](double value) { return std::clamp(value, -1e6, 1e6); };
    const int firstAbove = static_cast<int>(std::floor(whole(high))) + 1;
    const int lastBelow = static_cast<int>(std::ceil(whole(low))) - 1;
    const int sumAbove = static_cast<int>(std::floor(whole(high * smoothing_))) + 1;
    const int sumBelow = static_cast<int>(std::ceil(whole(low * smoothing_))) - 1;
    const uint8_t* samples = history_.data();
    const int64_t base = historyBase_;
    // A smoothed sample beyond the threshold needs a sample beyond it in
    // its window: only the windows from such samples on are summed, the
    // first ones (which may hold samples examined before) whatever they
    // hold.
    for (int64_t p = seen_; p < until;) {
        if (p > seen_)
            p = base + FirstOutside(samples, p - base, until - base, firstAbove, lastBelow);
        if (p >= until)
            break;
        const int64_t run = std::min<int64_t>(64, (until - p) / 16 * 16);
        if (run >= 16 && smoothing_ <= 64 && p - smoothing_ + 1 >= 0) {
            const MovingSums sums = MovingSumsOf(samples + (p - base), static_cast<int>(run),
                                                 smoothing_, sumAbove, sumBelow);
            if (const uint64_t beyond = sums.atLeast | sums.atMost)
                return p + std::countr_zero(beyond);
            p += run;
            continue;
        }
        // Near the restart or the end, window by window.
        for (const int64_t last = std::min(until, p + smoothing_); p < last; ++p) {
            const int64_t from = std::max<int64_t>(0, p - smoothing_ + 1);
            const double mean =
                static_cast<double>(sumOf(from, p + 1)) / static_cast<double>(p + 1 - from);
            if (mean > high || mean < low)
                return p;
        }
    }
    return until;
}

void ChannelEventDetector::restartAt(int64_t index) {
    window_.clear();
    // Sample `index` becomes sample 0.
    const size_t drop = static_cast<size_t>(index - historyBase_);
    history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(drop));
    restartTick_ += index;
    historyBase_ = 0;
    seen_ -= index;
}

void ChannelEventDetector::openEvent(int64_t crossing) {
    open_ = true;
    eventBaseline_ = window_.baseline();
    eventThreshold_ = window_.threshold();
    belowSince_ = -1;
    eventFirst_ = std::max(historyBase_, crossing + 1 - lookbackSamples_);
    eventCrossing_ = crossing;
    const int64_t from = std::max(eventFirst_, crossing - smoothing_ + 1);
    const double deviation =
        static_cast<double>(sumOf(from, crossing + 1)) / static_cast<double>(crossing + 1 - from) -
        eventBaseline_;
    polarity_ = deviation > 0 ? 1 : -1;
    eventPeak_ = polarity_ * deviation;
}

void ChannelEventDetector::closeEvent(int64_t lastIndex) {
    open_ = false;
    EventCandidate candidate;
    candidate.channel = channel_;
    candidate.firstTick = restartTick_ + eventFirst_;
    const auto first = history_.begin() + static_cast<std::ptrdiff_t>(eventFirst_ - historyBase_);
    candidate.samples.assign(first,
                             first + static_cast<std::ptrdiff_t>(lastIndex - eventFirst_ + 1));
    candidate.crossing = std::min(eventCrossing_, lastIndex) - eventFirst_;
    candidate.baseline = eventBaseline_;
    candidate.polarity = polarity_;
    candidate.smoothing = smoothing_;
    closed_.push_back(std::move(candidate));
}

}  // namespace virelo
