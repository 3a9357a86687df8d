/*
 * Turns a block of 512 samples into 256 spectrum values, holding stored quantities as integers and
 * using doubles only between two roundings. ComputeBlockSpectrum scales the samples into Work and
 * measures their mean absolute deviation before the in-place transform overwrites them.
 * ReorderByBitReversal must run before RunButterflies, which combines neighbours on that
 * assumption. Only the lower half of the result is read, scaled first by its peak and then by the
 * deviation. Each butterfly rounds what it stores, so reordering the double arithmetic can change
 * final digits.
 */
#include "analysis/block_spectrum.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "common/rounding.h"

namespace virelo {
namespace {

constexpr int N = kAnalysisBlockLength;
// The value of pi the transform's twiddle factors are computed with.
constexpr double kPi = 3.14159265;

double ToDouble(int64_t units) {
    return static_cast<double>(units) / kFixedPointScale;
}

// A double rounded to the nearest 0.0001, halves to even.
int64_t FromDouble(double value) {
    return RoundHalfEven(value * kFixedPointScale);
}

// numerator / denominator rounded to the nearest whole number, halves to
// even, exactly (denominator > 0).
int64_t DivideRoundHalfEven(int64_t numerator, int64_t denominator) {
    int64_t quotient = numerator / denominator;
    int64_t remainder = numerator % denominator;
    // C++ division truncates toward zero, so a negative remainder is moved to the floor: -7 / 2
    // gives -3 remainder -1, then -4 remainder 1, a tie that stays at the even -4.
    if (remainder < 0) {
        quotient -= 1;
        remainder += denominator;
    }
    int64_t twice = 2 * remainder;
    if (twice > denominator || (twice == denominator && (quotient % 2) != 0))
        quotient += 1;
    return quotient;
}

// Working arrays indexed 1..N, as the transform is written.
struct Work {
    std::array<int64_t, N + 1> re{};
    std::array<int64_t, N + 1> im{};
};

void ReorderByBitReversal(Work& w) {
    int k = 1;
    // k is the 1-based bit-reversed partner of i: 1, 257, 129, 385 and so on. Stopping at N - 1
    // matters: k is then 512, and another pass would bring h to 0 and never leave the inner loop.
    for (int i = 1; i <= N - 1; ++i) {
        // Swapping only when i < k exchanges each pair once; a second swap would undo the first.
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

void RunButterflies(Work& w) {
    const int stages = static_cast<int>(std::log(static_cast<double>(N)) / std::log(2.0));
    for (int stage = 1; stage <= stages; ++stage) {
        const int span = 1 << stage;
        const int halfSpan = span / 2;
        const double cr = std::cos(kPi / halfSpan);
        const double ci = -std::sin(kPi / halfSpan);
        double ur = 1, ui = 0;
        for (int g = 1; g <= halfSpan; ++g) {
            for (int i = g; i <= N; i += span) {
                const int p = i + halfSpan;
                const double tr = ToDouble(w.re[p]) * ur - ToDouble(w.im[p]) * ui;
                const double ti = ToDouble(w.im[p]) * ur + ToDouble(w.re[p]) * ui;
                // Position p is written first because both results need the old value at i.
                w.re[p] = FromDouble(ToDouble(w.re[i]) - tr);
                w.im[p] = FromDouble(ToDouble(w.im[i]) - ti);
                w.re[i] = FromDouble(ToDouble(w.re[i]) + tr);
                w.im[i] = FromDouble(ToDouble(w.im[i]) + ti);
            }
            // The rotation needs the old ur for ui as well, so it is kept in t.
            const double t = ur;
            ur = t * cr - ui * ci;
            ui = ui * cr + t * ci;
        }
    }
}

}  // namespace

AnalysisBlock AnalysisBlock::FromBytes(std::span<const uint8_t, kAnalysisBlockLength> bytes) {
    AnalysisBlock block;
    for (size_t j = 0; j < bytes.size(); ++j)
        block.samples[j] = bytes[j];
    return block;
}

void ComputeBlockSpectrum(const AnalysisBlock& block, BandSpectrum& spectrum) {
    Work w;
    int64_t sum = 0;
    for (int j = 1; j <= N; ++j) {
        w.re[j] = int64_t{block.samples[static_cast<size_t>(j - 1)]} * kFixedPointScale;
        sum += w.re[j];
    }

    // The block's variability; the mean itself stays in the samples.
    const int64_t mean = DivideRoundHalfEven(sum, N);
    int64_t deviations = 0;
    for (int j = 1; j <= N; ++j)
        deviations += std::llabs(mean - w.re[j]);
    int64_t mad = DivideRoundHalfEven(deviations, N);
    if (mad < kFixedPointScale)
        mad = kFixedPointScale;

    ReorderByBitReversal(w);
    RunButterflies(w);

    // The constant level gives way to half the first frequency.
    w.re[1] = DivideRoundHalfEven(w.re[2], 2);
    w.im[1] = DivideRoundHalfEven(w.im[2], 2);

    std::array<int64_t, kBandCount + 1> magnitude{};
    // The floor keeps the divisor above zero when a flat block leaves every magnitude at 0.
    int64_t peak = kFixedPointScale / 100;  // 0.01
    for (int j = 1; j <= kBandCount; ++j) {
        const double re = ToDouble(w.re[j]), im = ToDouble(w.im[j]);
        magnitude[j] = FromDouble(std::sqrt(re * re + im * im));
        if (magnitude[j] > peak)
            peak = magnitude[j];
    }

    for (int j = 1; j <= kBandCount; ++j) {
        // With a peak of 2000, a magnitude of 1000 becomes 75.0000 (750000 units); a deviation of
        // 20 then makes it 1500. For byte samples the product stays near 2 × 10^15 at most, well
        // inside int64_t.
        const int64_t normalised = DivideRoundHalfEven(150 * magnitude[j] * kFixedPointScale, peak);
        spectrum.units[static_cast<size_t>(j - 1)] =
            DivideRoundHalfEven(mad * normalised, kFixedPointScale);
    }
}

}  // namespace virelo
