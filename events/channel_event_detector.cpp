#include "events/channel_event_detector.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "common/byte_figures.h"
#include "events/event_shape.h"

namespace virelo {
namespace {

// A standard deviation of normal noise from its mean absolute deviation.
constexpr double kDeviationToSigma = 1.2533141373155;
// The noise is never taken below half a step: a trace that rests on one
// stored value has no noise to scale by, and a step is all it can move.
constexpr double kLeastNoise = 0.5;
// How long the trace is smoothed over to follow it (and measure its edges).
constexpr double kSmoothingSeconds = 0.05;

int64_t SamplesIn(double seconds, double rate) {
    return std::max<int64_t>(1, std::llround(seconds * rate));
}

}  // namespace

ChannelEventDetector::ChannelEventDetector(int channel, double samplesPerSecond,
                                           const DetectorSettings& settings)
    : channel_(channel),
      rate_(samplesPerSecond),
      settings_(settings),
      stepVolts_(settings.voltRange / 256.0) {
    // The window holds eight stretches or more, each of 64 to 512 samples.
    const int64_t windowSamples = SamplesIn(settings.baselineSeconds, rate_);
    stretch_ = static_cast<int>(std::clamp<uint64_t>(
        std::bit_floor(static_cast<uint64_t>(std::max<int64_t>(1, windowSamples / 8))),
        kShortestStretch, kLongestStretch));
    windowCapacity_ = static_cast<size_t>(std::max<int64_t>(4, windowSamples / stretch_));
    warmUpStretches_ = std::max<size_t>(4, windowCapacity_ / 4);
    windowStretches_.reserve(windowCapacity_);
    smoothing_ = static_cast<int>(SamplesIn(kSmoothingSeconds, rate_)) | 1;
    smoothing_ = std::min(smoothing_, 63);
    refractorySamples_ = SamplesIn(settings.refractorySeconds, rate_);
    longestSamples_ = SamplesIn(settings.longestEventSeconds, rate_);
    lookbackSamples_ =
        static_cast<size_t>(SamplesIn(std::max(20.0, 2 * settings.fastMaxRiseSeconds), rate_));
    lookbackSamples_ = std::min<size_t>(lookbackSamples_, size_t{1} << 22);
    recent_.assign(std::bit_ceil(lookbackSamples_ + kLongestStretch), 0);
}

void ChannelEventDetector::feed(const uint8_t* samples, int64_t count, int64_t firstTick) {
    if (count <= 0)
        return;
    if (recentEnd_ + static_cast<size_t>(pendingCount_) > 0 &&
        firstTick != nextTick_ + pendingCount_)
        breakAtGap();
    if (recentEnd_ + static_cast<size_t>(pendingCount_) == 0)
        nextTick_ = firstTick;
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
        const int count = pendingCount_;
        pendingCount_ = 0;
        followSamples(pending_, count);
    }
    dropEvent();
    restartBaseline();
}

void ChannelEventDetector::finish() {
    breakAtGap();
}

std::vector<DetectedEvent> ChannelEventDetector::takeEvents() {
    std::vector<DetectedEvent> events;
    events.swap(found_);
    return events;
}

void ChannelEventDetector::takeStretch(const uint8_t* samples, int count) {
    const ByteFigures figures = FiguresOfBytes(samples, count);
    if (!open_ && ready() && figures.high - baseline_ <= threshold_ &&
        baseline_ - figures.low <= threshold_) {
        remember(samples, count);
        nextTick_ += count;
        addToWindow(samples, count, static_cast<int>(figures.sum));
        return;
    }
    if (takeEventBody(samples, count, figures))
        return;
    const bool wasQuiet = !open_;
    const size_t eventsBefore = found_.size();
    followSamples(samples, count);
    // A stretch the trace left the baseline in is not the baseline's.
    if (wasQuiet && !open_ && found_.size() == eventsBefore)
        addToWindow(samples, count, static_cast<int>(figures.sum));
}

void ChannelEventDetector::followSamples(const uint8_t* samples, int count) {
    constexpr int kRun = 16;
    int i = 0;
    while (i < count) {
        if (open_ && belowSince_ < 0 && count - i >= kRun) {
            if (takeEventBody(samples + i, kRun, FiguresOfBytes(samples + i, kRun))) {
                i += kRun;
                continue;
            }
            for (const int end = i + kRun; i < end; ++i)
                followSample(samples[i]);
            continue;
        }
        if (!open_ && ready()) {
            // Between events: up to where the smoothed trace first leaves
            // the baseline by more than the threshold, in one pass.
            const int crossing = firstCrossing(samples + i, count - i);
            const int quiet = crossing < 0 ? count - i : crossing;
            remember(samples + i, quiet);
            nextTick_ += quiet;
            i += quiet;
            if (i < count)
                followSample(samples[i++]);  // opens the event
            continue;
        }
        followSample(samples[i++]);
    }
}

bool ChannelEventDetector::takeEventBody(const uint8_t* samples, int count,
                                         const ByteFigures& figures) {
    // Within an event far from its end: samples that all stay beyond the
    // end's level keep every smoothed sample beyond it.
    if (!open_ || belowSince_ >= 0 ||
        eventSamples_.size() + static_cast<size_t>(count) >
            static_cast<size_t>(longestSamples_) + lookbackSamples_)
        return false;
    const double level = std::min(eventThreshold_, eventPeak_ / 2);
    const double nearest =
        polarity_ > 0 ? figures.low - eventBaseline_ : eventBaseline_ - figures.high;
    if (nearest < level)
        return false;
    remember(samples, count);
    nextTick_ += count;
    appendToEvent(samples, count);
    const double mean = static_cast<double>(figures.sum) / count;
    eventPeak_ = std::max(eventPeak_, polarity_ * (mean - eventBaseline_));
    return true;
}

int ChannelEventDetector::firstCrossing(const uint8_t* samples, int count) const {
    // A smoothed sample beyond the threshold needs a sample beyond it in its
    // window: only the windows around those are summed.
    const double high = baseline_ + threshold_, low = baseline_ - threshold_;
    const int firstAbove = static_cast<int>(std::floor(high)) + 1;  // a whole x > high
    const int lastBelow = static_cast<int>(std::ceil(low)) - 1;     // a whole x < low
    const size_t mask = recent_.size() - 1;
    auto at = [&](int k) {  // k < 0: the samples remembered before these
        return k >= 0 ? samples[k] : recent_[(recentEnd_ - static_cast<size_t>(-k)) & mask];
    };
    int best = -1;
    for (int p = 0;; ++p) {
        p = static_cast<int>(FirstOutside(samples, p, count, firstAbove, lastBelow));
        if (p >= count || (best >= 0 && p >= best))
            break;
        for (int q = p; q < count && q < p + smoothing_ && (best < 0 || q < best); ++q) {
            const int inWindow = static_cast<int>(std::min<size_t>(
                static_cast<size_t>(smoothing_), recentEnd_ + static_cast<size_t>(q) + 1));
            int sum = 0;
            for (int k = q - inWindow + 1; k <= q; ++k)
                sum += at(k);
            const double mean = static_cast<double>(sum) / inWindow;
            if (mean > high || mean < low) {
                best = q;
                break;
            }
        }
    }
    return best;
}

void ChannelEventDetector::followSample(uint8_t sample) {
    remember(&sample, 1);
    ++nextTick_;
    if (!open_) {
        if (!ready())
            return;
        const double deviation = smoothedRecent() - baseline_;
        if (std::abs(deviation) > threshold_)
            openEvent(deviation > 0 ? 1 : -1);
        return;
    }
    appendToEvent(&sample, 1);
    const int64_t index = static_cast<int64_t>(eventSamples_.size()) - 1;
    const double deviation = polarity_ * (eventRecentSum_ / eventRecentCount_ - eventBaseline_);
    eventPeak_ = std::max(eventPeak_, deviation);
    if (deviation >= std::min(eventThreshold_, eventPeak_ / 2)) {
        belowSince_ = -1;
    } else if (belowSince_ < 0) {
        belowSince_ = index;
    }
    if (belowSince_ >= 0 && index - belowSince_ + 1 >= refractorySamples_) {
        closeEvent(belowSince_);
    } else if (index + 1 > longestSamples_ + static_cast<int64_t>(lookbackSamples_)) {
        // Not an event: the trace has moved to another level.
        dropEvent();
        restartBaseline();
    }
}

void ChannelEventDetector::remember(const uint8_t* samples, int count) {
    if (count == 1) {
        recent_[recentEnd_++ & (recent_.size() - 1)] = samples[0];
        return;
    }
    const size_t at = recentEnd_ & (recent_.size() - 1);
    const size_t first = std::min(static_cast<size_t>(count), recent_.size() - at);
    std::memcpy(recent_.data() + at, samples, first);
    std::memcpy(recent_.data(), samples + first, static_cast<size_t>(count) - first);
    recentEnd_ += static_cast<size_t>(count);
}

double ChannelEventDetector::smoothedRecent() const {
    const size_t mask = recent_.size() - 1;
    const size_t count = std::min<size_t>(static_cast<size_t>(smoothing_), recentEnd_);
    int sum = 0;
    for (size_t i = 1; i <= count; ++i)
        sum += recent_[(recentEnd_ - i) & mask];
    return static_cast<double>(sum) / static_cast<double>(count);
}

void ChannelEventDetector::appendToEvent(const uint8_t* samples, int count) {
    if (count == 1 && eventRecentCount_ == smoothing_) {
        eventSamples_.push_back(samples[0]);
        eventRecentSum_ +=
            samples[0] - eventSamples_[eventSamples_.size() - 1 - static_cast<size_t>(smoothing_)];
        return;
    }
    eventSamples_.insert(eventSamples_.end(), samples, samples + count);
    const size_t size = eventSamples_.size();
    eventRecentCount_ = static_cast<int>(std::min<size_t>(static_cast<size_t>(smoothing_), size));
    eventRecentSum_ = 0;
    for (size_t i = size - static_cast<size_t>(eventRecentCount_); i < size; ++i)
        eventRecentSum_ += eventSamples_[i];
}

void ChannelEventDetector::addToWindow(const uint8_t* samples, int count, int sum) {
    const int centre = (sum + count / 2) / count;
    const int deviationSum =
        static_cast<int>(AbsoluteDeviationSum(samples, count, static_cast<uint8_t>(centre)));
    Stretch stretch;
    stretch.mean = static_cast<uint16_t>((sum * 4 + count / 2) / count);
    stretch.deviation =
        static_cast<uint16_t>(std::min(1023, (deviationSum * 16 + count / 2) / count));
    if (windowStretches_.size() < windowCapacity_) {
        windowStretches_.push_back(stretch);
    } else {
        Stretch& oldest = windowStretches_[windowOldest_];
        means_.remove(oldest.mean);
        deviations_.remove(oldest.deviation);
        oldest = stretch;
        windowOldest_ = (windowOldest_ + 1) % windowCapacity_;
    }
    means_.add(stretch.mean);
    deviations_.add(stretch.deviation);
    refreshLevels();
}

void ChannelEventDetector::refreshLevels() {
    baseline_ = means_.median() / 4;
    if (settings_.thresholdVolts > 0) {
        threshold_ = settings_.thresholdVolts / stepVolts_;
    } else {
        const double noise = std::max(kLeastNoise, deviations_.median() / 16 * kDeviationToSigma);
        threshold_ = settings_.thresholdNoise * noise;
    }
}

void ChannelEventDetector::restartBaseline() {
    windowStretches_.clear();
    windowOldest_ = 0;
    means_.clear();
    deviations_.clear();
    recentEnd_ = 0;
}

void ChannelEventDetector::openEvent(int polarity) {
    open_ = true;
    polarity_ = polarity;
    eventBaseline_ = baseline_;
    eventThreshold_ = threshold_;
    belowSince_ = -1;
    const size_t mask = recent_.size() - 1;
    const size_t back = std::min(recentEnd_, lookbackSamples_);
    eventSamples_.clear();
    for (size_t i = back; i >= 1; --i)
        eventSamples_.push_back(recent_[(recentEnd_ - i) & mask]);
    eventFirstTick_ = nextTick_ - static_cast<int64_t>(back);
    eventCrossing_ = static_cast<int64_t>(eventSamples_.size()) - 1;
    eventRecentCount_ = 0;
    appendToEvent(nullptr, 0);
    eventPeak_ = polarity_ * (eventRecentSum_ / eventRecentCount_ - eventBaseline_);
}

void ChannelEventDetector::closeEvent(int64_t lastIndex) {
    open_ = false;
    std::span<const uint8_t> samples(eventSamples_.data(), static_cast<size_t>(lastIndex) + 1);
    const auto shape = MeasureEvent(samples, eventBaseline_, polarity_,
                                    std::min(eventCrossing_, lastIndex), smoothing_);
    eventSamples_.clear();
    if (!shape)
        return;
    const double slopeVoltsPerSecond = shape->slope * stepVolts_ * rate_;
    if (slopeVoltsPerSecond < settings_.minSlopeVoltsPerSecond)
        return;
    DetectedEvent event;
    event.channel = channel_;
    event.onsetTick = eventFirstTick_ + std::llround(shape->onset);
    event.peakTick = eventFirstTick_ + shape->peak;
    event.onsetSeconds = static_cast<double>(event.onsetTick) / rate_;
    event.peakSeconds = static_cast<double>(event.peakTick) / rate_;
    event.amplitudeVolts = polarity_ * shape->amplitude * stepVolts_;
    event.riseSeconds = shape->rise / rate_;
    event.halfWidthSeconds = shape->halfWidth / rate_;
    event.kind = event.riseSeconds <= settings_.fastMaxRiseSeconds &&
                         event.halfWidthSeconds <= settings_.fastMaxHalfWidthSeconds
                     ? EventKind::Fast
                     : EventKind::Slow;
    found_.push_back(event);
}

void ChannelEventDetector::dropEvent() {
    open_ = false;
    eventSamples_.clear();
}

}  // namespace virelo
