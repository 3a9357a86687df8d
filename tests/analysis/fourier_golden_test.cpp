// The block spectrum pinned to the last unit of 0.0001: stored spectra of a
// few fixed blocks, computed once by a plain second implementation
// (fourier_reference.cpp), that tell apart the mistakes that an approximate
// comparison lets through: pi taken exactly, magnitudes cut instead of
// rounded, ties in the divisions rounded up or away from zero.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "analysis/block_fourier.h"
#include "fourier_golden.h"
#include "fourier_reference.h"

namespace virelo::testing {
namespace {

BandSpectrum ProgramSpectrum(const ReferenceSamples& samples) {
    BandSpectrum spectrum;
    spectrum.units.fill(-1);
    ComputeBlockSpectrum(AnalysisBlock::FromBytes(std::span<const uint8_t, 512>(samples)),
                         spectrum);
    return spectrum;
}

// "" when equal, else the first bin that differs and how many do.
std::string Difference(std::span<const int64_t, 256> actual,
                       std::span<const int64_t, 256> expected) {
    int differing = 0;
    std::string first;
    for (size_t j = 0; j < 256; ++j) {
        if (actual[j] == expected[j])
            continue;
        if (differing++ == 0) {
            first = "S(" + std::to_string(j + 1) + ") = " + std::to_string(actual[j]) +
                    ", stored " + std::to_string(expected[j]);
        }
    }
    return differing == 0 ? "" : first + " (" + std::to_string(differing) + " bins differ)";
}

TEST(SpectrumGolden, TheProgramGivesTheStoredSpectraExactly) {
    for (const GoldenSpectrum& golden : kGoldenSpectra) {
        const BandSpectrum spectrum = ProgramSpectrum(golden.samples);
        EXPECT_EQ(Difference(spectrum.units, golden.units), "") << golden.name;
    }
}

TEST(SpectrumGolden, ThePlainReferenceStillGivesTheStoredSpectra) {
    for (const GoldenSpectrum& golden : kGoldenSpectra)
        EXPECT_EQ(Difference(ReferenceBlockSpectrum(golden.samples), golden.units), "")
            << golden.name;
}

// Each of these mistakes passes a comparison with a floating-point transform
// to a few hundredths; the stored spectra must catch every one of them.
TEST(SpectrumGolden, EveryWrongRuleChangesSomeStoredSpectrum) {
    std::vector<ReferenceRules> mistakes(4);
    mistakes[0].pi = ReferenceRules::Pi::Exact;
    mistakes[1].magnitude = ReferenceRules::Magnitude::Truncated;
    mistakes[2].quotient = ReferenceRules::Quotient::HalfUp;
    mistakes[3].quotient = ReferenceRules::Quotient::HalfAwayFromZero;
    for (const ReferenceRules& rules : mistakes) {
        std::vector<std::string> caughtBy;
        for (const GoldenSpectrum& golden : kGoldenSpectra) {
            if (!Difference(ReferenceBlockSpectrum(golden.samples, rules), golden.units).empty())
                caughtBy.emplace_back(golden.name);
        }
        // More than one block, so that no single coincidence carries it.
        EXPECT_GE(caughtBy.size(), 2u) << rules.describe();
    }
}

ReferenceSamples ReferenceBlock(const std::function<int(int)>& sampleAt) {
    ReferenceSamples samples{};
    for (int n = 0; n < 512; ++n)
        samples[static_cast<size_t>(n)] = static_cast<uint8_t>(sampleAt(n));
    return samples;
}

// The reference itself on the blocks whose spectra are known by hand.
TEST(SpectrumReference, GivesTheKnownSpectra) {
    ReferenceBins zeros{};
    ReferenceBins impulse{};
    impulse.fill(1500000);  // 150 × MAD, with MAD raised to 1
    impulse[0] = 750000;    // half the second bin
    EXPECT_EQ(ReferenceBlockSpectrum(ReferenceBlock([](int) { return 128; })), zeros);
    EXPECT_EQ(ReferenceBlockSpectrum(ReferenceBlock([](int n) { return n % 2 == 0 ? 129 : 127; })),
              zeros);
    EXPECT_EQ(ReferenceBlockSpectrum(ReferenceBlock([](int n) { return n == 0 ? 228 : 128; })),
              impulse);

    const ReferenceBins sine = ReferenceBlockSpectrum(ReferenceBlock([](int n) {
        return static_cast<int>(
            std::lround(128 + 100 * std::sin(2 * std::numbers::pi * 10 * n / 512)));
    }));
    EXPECT_EQ(sine[10], 95460900);  // 150 × MAD 63.6406
    EXPECT_EQ(sine[0], 0);
    EXPECT_EQ(std::max_element(sine.begin(), sine.end()) - sine.begin(), 10);
}

// Beyond the stored blocks: the program and the reference agree to the last
// unit on fresh blocks of every kind.
TEST(SpectrumReference, AgreesWithTheProgramOnRandomBlocks) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> byte(0, 255);
    const std::vector<std::function<int(int)>> kinds = {
        [&](int) { return byte(random); },
        [&](int) { return std::clamp(128 + 3 * (byte(random) - 128), 0, 255); },
        [&](int) { return 127 + byte(random) % 3; },
        [&](int n) { return std::clamp(128 + (n % 64) - 32 + byte(random) % 9, 0, 255); },
    };
    for (int trial = 0; trial < 10; ++trial) {
        for (size_t kind = 0; kind < kinds.size(); ++kind) {
            const ReferenceSamples samples = ReferenceBlock(kinds[kind]);
            EXPECT_EQ(Difference(ProgramSpectrum(samples).units, ReferenceBlockSpectrum(samples)),
                      "")
                << "kind " << kind << ", trial " << trial;
        }
    }
}

}  // namespace
}  // namespace virelo::testing
