// The block spectrum as the program computed it before its loops were
// rearranged for speed, kept word for word for the tests only: the faster
// code must give the same bits on every block.

#include "fourier_previous.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace virelo::testing {
namespace {

constexpr int N = kAnalysisBlockLength;
// The value of pi the transform's twiddle factors are computed with.
constexpr double kPi = 3.14159265;
constexpr double kScale = static_cast<double>(kFixedPointScale);

// Rounds to the nearest whole number, halves to even, for |value| < 2^51:
// adding 1.5 × 2^52 leaves no bits for a fraction, so the addition itself
// rounds (in the default rounding mode). Cheaper than a call to nearbyint.
double RoundToWhole(double value) {
    constexpr double kShift = 6755399441055744.0;  // 1.5 × 2^52
    return (value + kShift) - kShift;
}

// numerator / denominator rounded to the nearest whole number, halves to
// even, exactly (denominator > 0).
int64_t DivideRoundHalfEven(int64_t numerator, int64_t denominator) {
    int64_t quotient = numerator / denominator;
    int64_t remainder = numerator % denominator;
    if (remainder < 0) {
        quotient -= 1;
        remainder += denominator;
    }
    int64_t twice = 2 * remainder;
    if (twice > denominator || (twice == denominator && (quotient % 2) != 0))
        quotient += 1;
    return quotient;
}

// The working arrays, indexed 1..N. They hold fixed-point numbers as whole
// counts of 0.0001; doubles hold those counts exactly (far below 2^53) and
// spare a conversion at every step.
struct Work {
    std::array<double, N + 1> re{};
    std::array<double, N + 1> im{};
};

void ReorderByBitReversal(Work& w) {
    int k = 1;
    for (int i = 1; i <= N - 1; ++i) {
        if (i < k) {
            std::swap(w.re[i], w.re[k]);
            std::swap(w.im[i], w.im[k]);
        }
        int h = N / 2;
        while (h < k) {
            k -= h;
            h /= 2;
        }
        k += h;
    }
}

// The values of the fixed-point numbers (units / 10000) as doubles.
void ToValues(const std::array<double, N + 1>& units, std::array<double, N + 1>& values) {
    for (int j = 1; j <= N; ++j)
        values[j] = units[j] / kScale;
}

void RunButterflies(Work& w) {
    // Each stage reads every element once and writes it once, so the values
    // it reads can be taken for the whole stage before it starts.
    std::array<double, N + 1> re{}, im{};
    const int stages = static_cast<int>(std::log(static_cast<double>(N)) / std::log(2.0));
    for (int stage = 1; stage <= stages; ++stage) {
        ToValues(w.re, re);
        ToValues(w.im, im);
        const int span = 1 << stage;
        const int halfSpan = span / 2;
        const double cr = std::cos(kPi / halfSpan);
        const double ci = -std::sin(kPi / halfSpan);
        double ur = 1, ui = 0;
        for (int g = 1; g <= halfSpan; ++g) {
            for (int i = g; i <= N; i += span) {
                const int p = i + halfSpan;
                const double tr = re[p] * ur - im[p] * ui;
                const double ti = im[p] * ur + re[p] * ui;
                w.re[p] = RoundToWhole((re[i] - tr) * kScale);
                w.im[p] = RoundToWhole((im[i] - ti) * kScale);
                w.re[i] = RoundToWhole((re[i] + tr) * kScale);
                w.im[i] = RoundToWhole((im[i] + ti) * kScale);
            }
            const double t = ur;
            ur = t * cr - ui * ci;
            ui = ui * cr + t * ci;
        }
    }
}

}  // namespace

void PreviousBlockSpectrum(const AnalysisBlock& block, BandSpectrum& spectrum) {
    Work w;
    int64_t sum = 0;
    for (int j = 1; j <= N; ++j) {
        const int64_t units = int64_t{block.samples[static_cast<size_t>(j - 1)]} * kFixedPointScale;
        w.re[j] = static_cast<double>(units);
        sum += units;
    }

    // The block's variability; the mean itself stays in the samples.
    const int64_t mean = DivideRoundHalfEven(sum, N);
    int64_t deviations = 0;
    for (int j = 1; j <= N; ++j) {
        deviations += std::llabs(mean - static_cast<int64_t>(w.re[j]));
    }
    int64_t mad = DivideRoundHalfEven(deviations, N);
    if (mad < kFixedPointScale)
        mad = kFixedPointScale;

    ReorderByBitReversal(w);
    RunButterflies(w);

    // The constant level gives way to half the first frequency.
    w.re[1] = static_cast<double>(DivideRoundHalfEven(static_cast<int64_t>(w.re[2]), 2));
    w.im[1] = static_cast<double>(DivideRoundHalfEven(static_cast<int64_t>(w.im[2]), 2));

    std::array<int64_t, kBandCount + 1> magnitude{};
    int64_t peak = kFixedPointScale / 100;  // 0.01
    for (int j = 1; j <= kBandCount; ++j) {
        const double re = w.re[j] / kScale, im = w.im[j] / kScale;
        magnitude[j] = static_cast<int64_t>(RoundToWhole(std::sqrt(re * re + im * im) * kScale));
        if (magnitude[j] > peak)
            peak = magnitude[j];
    }

    for (int j = 1; j <= kBandCount; ++j) {
        const int64_t normalised = DivideRoundHalfEven(150 * magnitude[j] * kFixedPointScale, peak);
        spectrum.units[static_cast<size_t>(j - 1)] =
            DivideRoundHalfEven(mad * normalised, kFixedPointScale);
    }
}

}  // namespace virelo::testing
