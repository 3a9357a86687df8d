/*
 * Warns when a channel's slow trend is about to leave the 0..255 range. Steps are summed per
 * channel until their time passes into another second; the finished second then becomes one mean
 * point in each channel's trend, and old points drop off. At intervals a line is fitted through
 * each trend that is long enough, and a signal carries the warning out. The steps must come in
 * time order.
 */
#include "acquisition/drift_watch.h"

#include <cmath>

#include "recording/disk_room.h"

namespace virelo {

std::optional<DriftWarning> JudgeDrift(int channel, const std::vector<TrendPoint>& points,
                                       int64_t horizonSeconds) {
    if (points.size() < 2)
        return std::nullopt;
    double meanT = 0, meanV = 0;
    for (const TrendPoint& p : points) {
        meanT += p.seconds;
        meanV += p.value;
    }
    meanT /= static_cast<double>(points.size());
    meanV /= static_cast<double>(points.size());
    double covariance = 0, spread = 0;
    for (const TrendPoint& p : points) {
        covariance += (p.seconds - meanT) * (p.value - meanV);
        spread += (p.seconds - meanT) * (p.seconds - meanT);
    }
    // All points at one time give no slope, and the division below would be by zero.
    if (spread <= 0)
        return std::nullopt;
    const double slope = covariance / spread;
    const double now = points.back().seconds;
    // The present value is read off the fitted line, not taken from the last point, so one noisy
    // second hardly moves the verdict.
    const double valueNow = meanV + slope * (now - meanT);
    DriftWarning warning;
    warning.channel = channel;
    // A line already at or past an edge is reported whatever its slope, with secondsLeft left at
    // 0.
    if (valueNow >= 255 || valueNow <= 0) {
        warning.towardTop = valueNow >= 255;
        return warning;  // already at the end
    }
    if (slope == 0)
        return std::nullopt;
    warning.towardTop = slope > 0;
    const double edge = warning.towardTop ? 255 : 0;
    // Distance and slope have the same sign, so the time is positive both ways: 200 rising by 0.02
    // a second gives 55 / 0.02 = 2750 s, and 100 falling by 0.05 gives -100 / -0.05 = 2000 s. Both
    // are within an hour.
    const double seconds = (edge - valueNow) / slope;
    if (seconds > static_cast<double>(horizonSeconds))
        return std::nullopt;
    warning.secondsLeft = static_cast<int64_t>(std::floor(seconds));
    return warning;
}

std::string DriftWarningText(const DriftWarning& warning) {
    const std::string edge = warning.towardTop ? "255" : "0";
    const std::string channel = "Il canale " + std::to_string(warning.channel);
    if (warning.secondsLeft == 0)
        return channel + " è arrivato a " + edge +
               ": il segnale è perso; controllare gli elettrodi.";
    return channel + " deriva verso " + edge + ": al ritmo degli ultimi 10 minuti ci arriva tra " +
           TimeLeftText(warning.secondsLeft) + "; controllare gli elettrodi.";
}

Status DriftWatch::takeStep(const SampleStep& step) {
    const int64_t second = step.timeNs / 1'000'000'000;
    if (second != second_) {
        // Nothing has been summed before the first step, and closeSecond() divides by the count.
        if (count_ > 0)
            closeSecond();
        second_ = second;
    }
    for (int channel = 1; channel <= 4; ++channel)
        sums_[static_cast<size_t>(channel - 1)] += ChannelSample(step.frame, channel);
    ++count_;
    return {};
}

void DriftWatch::closeSecond() {
    for (size_t c = 0; c < 4; ++c) {
        trends_[c].push_back(
            {static_cast<double>(second_), sums_[c] / static_cast<double>(count_)});
        // At second 1000 the points up to 400 go, leaving 401 to 1000: at most 600 points.
        while (!trends_[c].empty() && trends_[c].front().seconds <= second_ - kWindowSeconds)
            trends_[c].pop_front();
        sums_[c] = 0;
    }
    count_ = 0;
    if (second_ - lastCheck_ >= kCheckEverySeconds) {
        lastCheck_ = second_;
        check();
    }
}

// A trend over less than most of the window says little: wait for it.
void DriftWatch::check() {
    for (size_t c = 0; c < 4; ++c) {
        const std::deque<TrendPoint>& trend = trends_[c];
        // The first and last points must be at least 540 s apart. A skipped channel keeps its
        // told_ flag.
        if (trend.empty() || trend.back().seconds - trend.front().seconds < kWindowSeconds * 0.9)
            continue;
        std::optional<DriftWarning> warning =
            JudgeDrift(static_cast<int>(c) + 1, {trend.begin(), trend.end()}, kHorizonSeconds);
        if (warning && !told_[c])
            emit driftSeen(*warning);
        // The flag follows each verdict, so a lasting drift is signalled once, and again only
        // after a check that found none.
        told_[c] = warning.has_value();
    }
}

}  // namespace virelo
