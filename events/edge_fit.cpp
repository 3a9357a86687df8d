#include "events/edge_fit.h"

#include <cmath>

namespace virelo {
namespace {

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

}  // namespace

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

}  // namespace virelo
