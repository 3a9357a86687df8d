// The fixed-point spectrum of a block of 512 ripple samples.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>

#include "analysis/block_fourier.h"
#include "tests/analysis/analysis_blocks.h"

namespace virelo::testing {
namespace {

// Checks the block spectrum on blocks whose result can be worked out by hand, then on noisy blocks
// against a directly summed Fourier transform. S(j) belongs to j - 1 cycles per block, except that
// S(1) is half of the second bin instead of the block's mean. The tallest bin is scaled to 150
// times the mean absolute deviation, which counts as at least 1, and results are held in units of
// 0.0001.
AnalysisBlock TenCycleSine() {
    return BlockOf([](int n) {
        return static_cast<int>(std::lround(128 + 100 * std::sin(2 * M_PI * 10 * n / 512)));
    });
}

TEST(BlockSpectrum, BlocksWithoutEnergyBelowTheTopBinGiveZeros) {
    const AnalysisBlock flat = BlockOf([](int) { return 128; });
    // Swinging at every sample makes 256 cycles per block, one more than S(256) stands for, so
    // this energy falls outside the result.
    const AnalysisBlock alternating = BlockOf([](int n) { return n % 2 == 0 ? 129 : 127; });
    for (const AnalysisBlock& block : {flat, alternating}) {
        BandSpectrum spectrum;
        // Filled with -1 so that a bin the computation failed to write cannot pass for a zero.
        spectrum.units.fill(-1);
        ComputeBlockSpectrum(block, spectrum);
        for (int j = 1; j <= 256; ++j)
            ASSERT_EQ(spectrum.unitsAt(j), 0) << "S(" << j << ")";
    }
}

// The step of 100 in one sample gives every frequency above zero the magnitude 100, so all of them
// are the peak and come to 1 · 150. The first bin has magnitude 50 and comes to 75.
TEST(BlockSpectrum, AnImpulseSpreadsEvenlyAndTheFirstBinIsHalfTheSecond) {
    // Mean 128.1953; the deviation 0.3898 is raised to 1.
    const AnalysisBlock block = BlockOf([](int n) { return n == 0 ? 228 : 128; });
    BandSpectrum spectrum;
    ComputeBlockSpectrum(block, spectrum);
    EXPECT_EQ(spectrum.unitsAt(1), 750000);
    EXPECT_DOUBLE_EQ(spectrum.value(1), 75.0);
    for (int j = 2; j <= 256; ++j)
        ASSERT_EQ(spectrum.unitsAt(j), 1500000) << "S(" << j << ")";
}

TEST(BlockSpectrum, ASineTopsItsBinAt150TimesTheMeanDeviation) {
    BandSpectrum spectrum;
    // The deviation is taken to four decimals before it is multiplied: the unrounded 32584 / 512 =
    // 63.640625 would give 9546.09375 instead of 9546.09.
    ComputeBlockSpectrum(TenCycleSine(), spectrum);
    // Mean absolute deviation 63.6406; 150 × 63.6406 = 9546.09.
    EXPECT_EQ(spectrum.unitsAt(11), 95460900);
    EXPECT_EQ(spectrum.unitsAt(1), 0);
    const auto tallest = std::max_element(spectrum.units.begin(), spectrum.units.end());
    EXPECT_EQ(tallest - spectrum.units.begin(), 10);
    // Ten whole cycles fit the block, so almost nothing spills into the neighbours; only the
    // rounding of the samples to integers leaves a trace.
    EXPECT_LT(spectrum.value(10), 1.0);
    EXPECT_LT(spectrum.value(12), 1.0);
}

// A plain discrete Fourier transform, with the same first-bin rule and
// scaling, as an independent reference for arbitrary blocks.
std::array<double, 256> ReferenceSpectrum(const AnalysisBlock& block) {
    std::array<std::complex<double>, 257> bins;
    double mean = 0;
    for (int s : block.samples)
        mean += s;
    mean /= 512;
    double deviation = 0;
    for (int s : block.samples)
        deviation += std::abs(mean - s);
    deviation = std::max(1.0, deviation / 512);
    for (int k = 0; k <= 256; ++k) {
        for (int n = 0; n < 512; ++n) {
            bins[static_cast<size_t>(k)] +=
                static_cast<double>(block.samples[static_cast<size_t>(n)]) *
                std::polar(1.0, -2 * M_PI * k * n / 512);
        }
    }
    // This must come before the search for the peak: the plain sum in bin 0, about 65536 for a
    // mean of 128, would otherwise be the peak and flatten all the others.
    bins[0] = bins[1] / 2.0;
    // The floor keeps the division below defined for a block without any variation.
    double peak = 0.01;
    for (int k = 0; k < 256; ++k)
        peak = std::max(peak, std::abs(bins[static_cast<size_t>(k)]));
    std::array<double, 256> s{};
    for (int k = 0; k < 256; ++k) {
        s[static_cast<size_t>(k)] = deviation * 150 * std::abs(bins[static_cast<size_t>(k)]) / peak;
    }
    return s;
}

TEST(BlockSpectrum, AgreesWithAPlainFourierTransformOnNoisyBlocks) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 5; ++trial) {
        // Each trial widens the noise and steepens the sawtooth. In the last one, values can run
        // from 88 to 334 before the clamp cuts them at 255, so clipped blocks are compared as
        // well.
        std::uniform_int_distribution<int> spread(0, 10 + 50 * trial);
        const int drift = trial * 3;
        const AnalysisBlock block = BlockOf([&](int n) {
            return std::clamp(128 + (n * drift) % 40 - 20 + spread(random) - 5 * trial, 0, 255);
        });
        BandSpectrum spectrum;
        ComputeBlockSpectrum(block, spectrum);
        const std::array<double, 256> reference = ReferenceSpectrum(block);
        for (int j = 1; j <= 256; ++j) {
            // Fixed-point rounding leaves a little noise, far below one unit.
            ASSERT_NEAR(spectrum.value(j), reference[static_cast<size_t>(j - 1)], 0.05)
                << "trial " << trial << " S(" << j << ")";
        }
    }
}

}  // namespace
}  // namespace virelo::testing
