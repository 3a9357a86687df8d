/*
 * Finds the period between 16 and 32 hours whose sine best fits a series of values, and separately
 * averages a series into one mean day. The search first thins the points into quarter-hour means,
 * then scores trial periods by the share of the variance they explain. A short or flat series, or
 * a weak best score, gives no rhythm.
 */
#include "overview/rhythm.h"

#include <cmath>
#include <cstdio>

namespace virelo {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kShortest = 16, kLongest = 32, kStep = 0.01;
constexpr double kLeastStrength = 0.1;

// Points averaged over spans of `hours`, so that the periodogram stays
// quick over weeks of minutes.
std::vector<RhythmPoint> Binned(const std::vector<RhythmPoint>& points, double hours) {
    std::vector<RhythmPoint> binned;
    double sumT = 0, sumV = 0;
    int count = 0;
    long bin = 0;
    for (const RhythmPoint& p : points) {
        // Points must come in time order, as a bin closes when another begins. With 0.25, points
        // at 0.1 and 0.2 h share bin 0 and 0.3 h opens bin 1; a bin without points gives none.
        const long b = static_cast<long>(std::floor(p.hours / hours));
        if (count > 0 && b != bin) {
            binned.push_back({sumT / count, sumV / count});
            sumT = sumV = 0;
            count = 0;
        }
        bin = b;
        sumT += p.hours;
        sumV += p.value;
        ++count;
    }
    if (count > 0)
        binned.push_back({sumT / count, sumV / count});
    return binned;
}

}  // namespace

std::optional<Rhythm> FindRhythm(const std::vector<RhythmPoint>& all) {
    if (all.size() < 2 || all.back().hours - all.front().hours < 48)
        return std::nullopt;
    const std::vector<RhythmPoint> points = Binned(all, 0.25);
    double mean = 0;
    for (const RhythmPoint& p : points)
        mean += p.value;
    mean /= static_cast<double>(points.size());
    double variance = 0;
    for (const RhythmPoint& p : points)
        variance += (p.value - mean) * (p.value - mean);
    // A nearly constant series stops here, because each strength is divided by this sum.
    if (variance <= 1e-9 * static_cast<double>(points.size()))
        return std::nullopt;
    // The share of the variance a sine of the period explains.
    auto strengthAt = [&](double period) {
        const double w = 2 * kPi / period;
        double s2 = 0, c2 = 0;
        for (const RhythmPoint& p : points) {
            s2 += std::sin(2 * w * p.hours);
            c2 += std::cos(2 * w * p.hours);
        }
        // This shift makes the sine and cosine terms independent at unevenly spaced times, as in
        // the Lomb-Scargle periodogram, so their two shares may be added.
        const double tau = std::atan2(s2, c2) / (2 * w);
        double yc = 0, ys = 0, cc = 0, ss = 0;
        for (const RhythmPoint& p : points) {
            const double c = std::cos(w * (p.hours - tau));
            const double s = std::sin(w * (p.hours - tau));
            yc += (p.value - mean) * c;
            ys += (p.value - mean) * s;
            cc += c * c;
            ss += s * s;
        }
        const double explained = (cc > 0 ? yc * yc / cc : 0) + (ss > 0 ? ys * ys / ss : 0);
        return explained / variance;
    };
    // A coarse scan, then the best period's neighbourhood in fine steps.
    Rhythm best;
    auto scan = [&](double from, double to, double step) {
        for (int i = 0; from + i * step <= to + 1e-9; ++i) {
            const double period = from + i * step;
            if (const double strength = strengthAt(period); strength > best.strength)
                best = Rhythm{period, strength};
        }
    };
    // Tries 16.0, 16.1 and so on up to 32.0. A coarse best of 24.1 is then refined from 24.00 to
    // 24.20 in steps of 0.01, kept inside the limits.
    scan(kShortest, kLongest, 10 * kStep);
    const double coarse = best.periodHours;
    scan(std::max(kShortest, coarse - 10 * kStep), std::min(kLongest, coarse + 10 * kStep), kStep);
    if (best.strength < kLeastStrength)
        return std::nullopt;
    return best;
}

std::string RhythmText(const std::optional<Rhythm>& rhythm) {
    if (!rhythm)
        return "nessun ritmo";
    char text[64];
    std::snprintf(text, sizeof text, "periodo \xE2\x89\x88 %.1f h (forza %.2f)",
                  rhythm->periodHours, rhythm->strength);
    return text;
}

std::vector<std::optional<double>> MeanDay(const std::vector<RhythmPoint>& points,
                                           double firstMidnightHours) {
    std::vector<double> sums(1440, 0);
    std::vector<int> counts(1440, 0);
    for (const RhythmPoint& p : points) {
        // fmod keeps the sign, so a point half an hour before the first midnight gives -30 and
        // becomes minute 1410. The later % 1440 catches a tiny negative that rounds to exactly
        // 1440.
        double minute = std::fmod((p.hours - firstMidnightHours) * 60, 1440);
        if (minute < 0)
            minute += 1440;
        const size_t m = static_cast<size_t>(minute) % 1440;
        sums[m] += p.value;
        ++counts[m];
    }
    std::vector<std::optional<double>> day(1440);
    for (size_t m = 0; m < 1440; ++m) {
        if (counts[m] > 0)
            day[m] = sums[m] / counts[m];
    }
    return day;
}

}  // namespace virelo
