#include "analysis/block_fourier.h"

#include "analysis/block_fourier_kernels.h"

#include <cmath>
#include <cstdlib>

namespace virelo {
namespace {

constexpr int N = kAnalysisBlockLength;
constexpr int kStages = 9;  // 2^9 = 512
static_assert(1 << kStages == N);
// The value of pi the transform's twiddle factors are computed with.
constexpr double kPi = 3.14159265;
constexpr double kScale = static_cast<double>(kFixedPointScale);

// Rounds to the nearest whole number, halves to even, for |value| < 2^51:
// adding 1.5 × 2^52 leaves no bits for a fraction, so the addition itself
// rounds (in the default rounding mode). Cheaper than a call to nearbyint,
// and the same in every lane of a vector.
inline double RoundToWhole(double value) {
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

// The same result as DivideRoundHalfEven, for a divisor only known at run
// time: below 2^53 both are exact doubles, and their quotient, correctly
// rounded, is within one of the whole quotient, which the remainder then
// settles in whole numbers. A hardware division of 64-bit integers costs
// several times more.
int64_t DivideRoundHalfEvenByVariable(int64_t numerator, int64_t denominator) {
    constexpr int64_t kExact = int64_t{1} << 53;
    if (numerator < 0 || numerator >= kExact || denominator >= kExact)
        return DivideRoundHalfEven(numerator, denominator);
    int64_t quotient =
        static_cast<int64_t>(static_cast<double>(numerator) / static_cast<double>(denominator));
    int64_t remainder = numerator - quotient * denominator;
    if (remainder < 0) {
        quotient -= 1;
        remainder += denominator;
    } else if (remainder >= denominator) {
        quotient += 1;
        remainder -= denominator;
    }
    int64_t twice = 2 * remainder;
    if (twice > denominator || (twice == denominator && (quotient % 2) != 0))
        quotient += 1;
    return quotient;
}

// The twiddle factors of every stage, computed once by the recurrence the
// transform is defined with (in that order, so with the same rounding):
// stage s with half span h = 2^(s-1) uses entries h - 1 to 2h - 2.
struct Twiddles {
    alignas(64) std::array<double, N> re{};
    alignas(64) std::array<double, N> im{};
};

Twiddles MakeTwiddles() {
    Twiddles t;
    for (int stage = 1; stage <= kStages; ++stage) {
        const int halfSpan = 1 << (stage - 1);
        const double cr = std::cos(kPi / halfSpan);
        const double ci = -std::sin(kPi / halfSpan);
        double ur = 1, ui = 0;
        for (int g = 0; g < halfSpan; ++g) {
            t.re[static_cast<size_t>(halfSpan - 1 + g)] = ur;
            t.im[static_cast<size_t>(halfSpan - 1 + g)] = ui;
            const double previous = ur;
            ur = previous * cr - ui * ci;
            ui = ui * cr + previous * ci;
        }
    }
    return t;
}

const Twiddles& TwiddleTable() {
    static const Twiddles table = MakeTwiddles();
    return table;
}

// Where sample j goes before the butterflies: its index with the 9 bits
// reversed.
constexpr std::array<uint16_t, N> kBitReversed = [] {
    std::array<uint16_t, N> reversed{};
    for (int j = 0; j < N; ++j) {
        int r = 0;
        for (int bit = 0; bit < kStages; ++bit)
            r |= ((j >> bit) & 1) << (kStages - 1 - bit);
        reversed[static_cast<size_t>(j)] = static_cast<uint16_t>(r);
    }
    return reversed;
}();

// The working arrays, 0-based. They hold fixed-point numbers as whole
// counts of 0.0001; doubles hold those counts exactly (far below 2^53) and
// spare a conversion at every step.
struct Work {
    alignas(64) std::array<double, N> re{};
    alignas(64) std::array<double, N> im{};
};

// The value of a count: count / 10000, correctly rounded.
struct Divide {
    [[gnu::always_inline]] static double value(double count) { return count / kScale; }
};

// The same value without a division, for processors with fused
// multiply-add: the product with the reciprocal is within an ulp, its exact
// remainder (one fused operation) corrects it. It gives the division's
// double for every whole count from -2^31 to 2^31 (bench_recording checks
// them all; the tests a spread), and the counts of a block stay inside
// (|count| <= 512 × 255 × 10000 < 2^31).
struct MultiplyAndCorrect {
    [[gnu::always_inline]] static double value(double count) {
        constexpr double kReciprocal = 1.0 / kScale;
        const double q = count * kReciprocal;
        const double remainder = __builtin_fma(-q, kScale, count);
        return __builtin_fma(remainder, kReciprocal, q);
    }
};
// The largest count a block can reach (all 512 samples adding up at 255),
// with room for the roundings of the nine stages.
static_assert(int64_t{kAnalysisBlockLength} * 255 * kFixedPointScale + 1000 < (int64_t{1} << 31),
              "counts must stay inside the range the division by multiplication was checked on");

// One stage of butterflies with half span H: every value a butterfly reads
// is the stored count / 10000, every value it stores is its result × 10000
// rounded to a whole count. A stage reads every element once and writes it
// once, so it runs in place and in any order of its butterflies: each
// result depends only on its own two inputs and its twiddle factor. From
// H = 4 on, the butterflies of a group take consecutive elements, which run
// several at a time; below, the compiler interleaves the groups.
template <int H, typename Value>
[[gnu::always_inline]] inline void Stage(double* __restrict re, double* __restrict im,
                                         const double* __restrict ur, const double* __restrict ui) {
    for (int start = 0; start < N; start += 2 * H) {
        for (int g = 0; g < H; ++g) {
            const int i = start + g, p = i + H;
            const double rei = Value::value(re[i]), imi = Value::value(im[i]);
            const double rep = Value::value(re[p]), imp = Value::value(im[p]);
            const double tr = rep * ur[g] - imp * ui[g];
            const double ti = imp * ur[g] + rep * ui[g];
            re[p] = RoundToWhole((rei - tr) * kScale);
            im[p] = RoundToWhole((imi - ti) * kScale);
            re[i] = RoundToWhole((rei + tr) * kScale);
            im[i] = RoundToWhole((imi + ti) * kScale);
        }
    }
}

template <int H, typename Value>
[[gnu::always_inline]] inline void StagesFrom(double* re, double* im, const Twiddles& t) {
    if constexpr (H < N) {
        Stage<H, Value>(re, im, t.re.data() + H - 1, t.im.data() + H - 1);
        StagesFrom<2 * H, Value>(re, im, t);
    }
}

// The butterflies of every stage, then |value| of the first 256 bins rounded
// to whole counts.
template <typename Value>
[[gnu::always_inline]] inline void TransformBody(Work& w, const Twiddles& t, double* magnitude) {
    StagesFrom<1, Value>(w.re.data(), w.im.data(), t);
    // The constant level gives way to half the first frequency.
    w.re[0] = static_cast<double>(DivideRoundHalfEven(static_cast<int64_t>(w.re[1]), 2));
    w.im[0] = static_cast<double>(DivideRoundHalfEven(static_cast<int64_t>(w.im[1]), 2));
    for (int j = 0; j < kBandCount; ++j) {
        const double re = Value::value(w.re[static_cast<size_t>(j)]);
        const double im = Value::value(w.im[static_cast<size_t>(j)]);
        magnitude[j] = RoundToWhole(std::sqrt(re * re + im * im) * kScale);
    }
}

using TransformFunction = void (*)(Work&, const Twiddles&, double*);

void TransformBaseline(Work& w, const Twiddles& t, double* magnitude) {
    TransformBody<Divide>(w, t, magnitude);
}

#if defined(__x86_64__)
// The same loops for processors with AVX2 and FMA: four lanes at a time.
// Fused multiply-adds appear only where written out (the division above);
// no other product and sum is contracted (-ffp-contract=off).
__attribute__((target("avx2,fma"))) void TransformAvx2Fma(Work& w, const Twiddles& t,
                                                          double* magnitude) {
    TransformBody<MultiplyAndCorrect>(w, t, magnitude);
}
#endif

void Compute(const AnalysisBlock& block, BandSpectrum& spectrum, TransformFunction transform) {
    Work w;
    int64_t sum = 0;
    for (int j = 0; j < N; ++j) {
        const int64_t units = int64_t{block.samples[static_cast<size_t>(j)]} * kFixedPointScale;
        w.re[kBitReversed[static_cast<size_t>(j)]] = static_cast<double>(units);
        sum += units;
    }

    // The block's variability; the mean itself stays in the samples.
    const int64_t mean = DivideRoundHalfEven(sum, N);
    int64_t deviations = 0;
    for (int j = 0; j < N; ++j) {
        deviations +=
            std::llabs(mean - int64_t{block.samples[static_cast<size_t>(j)]} * kFixedPointScale);
    }
    int64_t mad = DivideRoundHalfEven(deviations, N);
    if (mad < kFixedPointScale)
        mad = kFixedPointScale;

    alignas(64) std::array<double, kBandCount> magnitude;
    transform(w, TwiddleTable(), magnitude.data());
    int64_t peak = kFixedPointScale / 100;  // 0.01
    for (double m : magnitude) {
        if (static_cast<int64_t>(m) > peak)
            peak = static_cast<int64_t>(m);
    }

    for (int j = 0; j < kBandCount; ++j) {
        const int64_t normalised = DivideRoundHalfEvenByVariable(
            150 * static_cast<int64_t>(magnitude[static_cast<size_t>(j)]) * kFixedPointScale, peak);
        spectrum.units[static_cast<size_t>(j)] =
            DivideRoundHalfEven(mad * normalised, kFixedPointScale);
    }
}

}  // namespace

AnalysisBlock AnalysisBlock::FromBytes(std::span<const uint8_t, kAnalysisBlockLength> bytes) {
    AnalysisBlock block;
    for (size_t j = 0; j < bytes.size(); ++j)
        block.samples[j] = bytes[j];
    return block;
}

bool SpectrumKernelAvailable(SpectrumKernel kernel) {
    switch (kernel) {
        case SpectrumKernel::Baseline:
            return true;
        case SpectrumKernel::Avx2Fma:
#if defined(__x86_64__)
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
            return false;
#endif
    }
    return false;
}

void ComputeBlockSpectrumWith(SpectrumKernel kernel, const AnalysisBlock& block,
                              BandSpectrum& spectrum) {
#if defined(__x86_64__)
    if (kernel == SpectrumKernel::Avx2Fma && SpectrumKernelAvailable(kernel)) {
        Compute(block, spectrum, TransformAvx2Fma);
        return;
    }
#endif
    Compute(block, spectrum, TransformBaseline);
}

#if defined(__x86_64__)
__attribute__((target("avx2,fma"))) int64_t CountCorrectedDivisionMisses(int64_t first,
                                                                         int64_t last) {
    int64_t misses = 0;
    for (int64_t count = first; count <= last; ++count) {
        const double x = static_cast<double>(count);
        misses += MultiplyAndCorrect::value(x) != Divide::value(x);
    }
    return misses;
}
#else
int64_t CountCorrectedDivisionMisses(int64_t, int64_t) {
    return 0;
}
#endif

void ComputeBlockSpectrum(const AnalysisBlock& block, BandSpectrum& spectrum) {
    static const SpectrumKernel widest = SpectrumKernelAvailable(SpectrumKernel::Avx2Fma)
                                             ? SpectrumKernel::Avx2Fma
                                             : SpectrumKernel::Baseline;
    ComputeBlockSpectrumWith(widest, block, spectrum);
}

}  // namespace virelo
