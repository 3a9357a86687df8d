// The fast block spectrum gives the same bits as the plain loops it
// replaced, with either set of its loops (any x86-64 processor; AVX2 with
// FMA), on the stored blocks and on thousands of fresh ones, extremes
// included; and the division it does without dividing gives the quotient of
// the division.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "analysis/block_fourier.h"
#include "analysis/block_fourier_kernels.h"
#include "fourier_golden.h"
#include "fourier_previous.h"
#include "tests/analysis/analysis_blocks.h"

namespace virelo::testing {
namespace {

std::vector<SpectrumKernel> AvailableKernels() {
    std::vector<SpectrumKernel> kernels;
    for (SpectrumKernel kernel : {SpectrumKernel::Baseline, SpectrumKernel::Avx2Fma}) {
        if (SpectrumKernelAvailable(kernel))
            kernels.push_back(kernel);
    }
    return kernels;
}

const char* NameOf(SpectrumKernel kernel) {
    return kernel == SpectrumKernel::Avx2Fma ? "avx2+fma" : "baseline";
}

// "" when the kernel and the previous code agree on every bin, else the
// first bin that differs.
std::string Disagreement(SpectrumKernel kernel, const AnalysisBlock& block) {
    BandSpectrum fast, previous;
    fast.units.fill(-1);
    previous.units.fill(-2);
    ComputeBlockSpectrumWith(kernel, block, fast);
    PreviousBlockSpectrum(block, previous);
    for (size_t j = 0; j < fast.units.size(); ++j) {
        if (fast.units[j] != previous.units[j]) {
            return std::string(NameOf(kernel)) + ": S(" + std::to_string(j + 1) +
                   ") = " + std::to_string(fast.units[j]) + ", previously " +
                   std::to_string(previous.units[j]);
        }
    }
    return "";
}

TEST(SpectrumKernels, EveryKernelGivesTheStoredSpectraExactly) {
    ASSERT_TRUE(SpectrumKernelAvailable(SpectrumKernel::Baseline));
    for (SpectrumKernel kernel : AvailableKernels()) {
        for (const GoldenSpectrum& golden : kGoldenSpectra) {
            AnalysisBlock block =
                AnalysisBlock::FromBytes(std::span<const uint8_t, 512>(golden.samples));
            BandSpectrum spectrum;
            spectrum.units.fill(-1);
            ComputeBlockSpectrumWith(kernel, block, spectrum);
            EXPECT_EQ(spectrum.units, golden.units) << NameOf(kernel) << ", " << golden.name;
        }
    }
}

TEST(SpectrumKernels, TheDefaultIsOneOfTheKernels) {
    const AnalysisBlock block = BlockOf([](int n) { return (n * 37) % 256; });
    BandSpectrum chosen, baseline;
    ComputeBlockSpectrum(block, chosen);
    ComputeBlockSpectrumWith(SpectrumKernel::Baseline, block, baseline);
    EXPECT_EQ(chosen.units, baseline.units);
}

// Extremes: silence at both ends of the range, the largest swings (the
// largest magnitudes and quotients), single impulses, steps and ramps.
TEST(SpectrumKernels, ExtremeBlocksGiveThePreviousBits) {
    const std::vector<std::function<int(int)>> shapes = {
        [](int) { return 0; },
        [](int) { return 255; },
        [](int n) { return n % 2 == 0 ? 255 : 0; },
        [](int n) { return n < 256 ? 255 : 0; },
        [](int n) { return n == 0 ? 255 : 0; },
        [](int n) { return n == 511 ? 0 : 255; },
        [](int n) { return n % 256; },
        [](int n) { return 255 - n / 2; },
        [](int n) { return (n / 8) % 2 == 0 ? 255 : 0; },
        [](int n) { return n % 3 == 0 ? 200 : 10; },
    };
    for (SpectrumKernel kernel : AvailableKernels()) {
        for (size_t shape = 0; shape < shapes.size(); ++shape)
            EXPECT_EQ(Disagreement(kernel, BlockOf(shapes[shape])), "") << "shape " << shape;
    }
}

TEST(SpectrumKernels, FreshBlocksOfEveryKindGiveThePreviousBits) {
    std::mt19937 random(19);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> small(0, 6);
    const std::vector<std::function<int(int)>> kinds = {
        [&](int) { return byte(random); },
        [&](int) { return 125 + small(random); },
        [&](int n) { return std::clamp(128 + (n % 50) - 25 + small(random), 0, 255); },
        [&](int n) {
            return std::clamp(
                static_cast<int>(128 + 120 * std::sin(n * 0.05 * (1 + n % 3))) + small(random) - 3,
                0, 255);
        },
        [&](int) { return byte(random) < 128 ? 0 : 255; },
    };
    const std::vector<SpectrumKernel> kernels = AvailableKernels();
    for (int trial = 0; trial < 600; ++trial) {
        for (size_t kind = 0; kind < kinds.size(); ++kind) {
            const AnalysisBlock block = BlockOf(kinds[kind]);
            for (SpectrumKernel kernel : kernels) {
                ASSERT_EQ(Disagreement(kernel, block), "")
                    << "kind " << kind << ", trial " << trial;
            }
        }
    }
}

// Counts around zero, around every multiple of 5000 up to a million (where
// the quotient sits on or next to a half of its last place), a spread over
// the whole range a block can reach, and its ends.
TEST(SpectrumKernels, TheDivisionByMultiplicationGivesTheQuotient) {
    if (!SpectrumKernelAvailable(SpectrumKernel::Avx2Fma))
        GTEST_SKIP() << "no AVX2 with FMA here";
    constexpr int64_t kEnd = int64_t{1} << 31;
    EXPECT_EQ(CountCorrectedDivisionMisses(-200000, 200000), 0);
    for (int64_t m = 5000; m <= 1000000; m += 5000) {
        ASSERT_EQ(CountCorrectedDivisionMisses(m - 3, m + 3), 0) << m;
        ASSERT_EQ(CountCorrectedDivisionMisses(-m - 3, -m + 3), 0) << -m;
    }
    for (int64_t start = -kEnd; start < kEnd; start += 7919 * 1000)
        ASSERT_EQ(CountCorrectedDivisionMisses(start, start + 999), 0) << start;
    EXPECT_EQ(CountCorrectedDivisionMisses(-kEnd, -kEnd + 100000), 0);
    EXPECT_EQ(CountCorrectedDivisionMisses(kEnd - 100000, kEnd), 0);
}

}  // namespace
}  // namespace virelo::testing
