// Prints fourier_golden.h: a few fixed blocks and their spectra computed by
// the plain reference (fourier_reference.cpp). Built with the tests so that
// it keeps compiling; not a test itself. The table was made once with
//
//   build/bin/fourier_golden_print > tests/analysis/fourier_golden.h
//   clang-format -i tests/analysis/fourier_golden.h
//
// and is only made again on purpose (a new block, or a change of the rules
// that the program is meant to follow), never to make a failing test pass.
//
// On standard error it lists, for every block, which of the reference's
// wrong rules change its spectrum, and in how many bins.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <numeric>
#include <string>
#include <vector>

#include "fourier_reference.h"

namespace {

using virelo::testing::ReferenceBins;
using virelo::testing::ReferenceBlockSpectrum;
using virelo::testing::ReferenceRules;
using virelo::testing::ReferenceSamples;

// A small linear congruential generator (the constants of Numerical
// Recipes); its top byte is the random byte.
class Lcg {
  public:
    explicit Lcg(uint32_t seed) : state_(seed) {}
    int byte() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<int>(state_ >> 24);
    }

  private:
    uint32_t state_;
};

struct BlockRecipe {
    std::string name;
    std::function<ReferenceSamples()> make;
};

ReferenceSamples MakeBlock(const std::function<int(int n)>& sampleAt) {
    ReferenceSamples samples{};
    for (int n = 0; n < virelo::testing::kReferenceBlockLength; ++n)
        samples[static_cast<size_t>(n)] = static_cast<uint8_t>(std::clamp(sampleAt(n), 0, 255));
    return samples;
}

int Tone(double cycles, double amplitude, double phase, int n) {
    return static_cast<int>(
        std::lround(128 + amplitude * std::sin(2 * std::numbers::pi * cycles * n / 512 + phase)));
}

ReferenceSamples BroadNoise(uint32_t seed) {
    Lcg lcg(seed);
    return MakeBlock([&](int) { return lcg.byte(); });
}

// Noise three times as strong as the bytes allow: about half the samples are
// 0 or 255.
ReferenceSamples ClippedNoise(uint32_t seed) {
    Lcg lcg(seed);
    return MakeBlock([&](int) { return 128 + 3 * (lcg.byte() - 128); });
}

// A block whose mean is a whole number and whose mean absolute deviation is
// an odd number of eighths: then MAD × S(j) falls exactly halfway between two
// steps of 0.0001 for about one bin in eight, where the rule for ties
// decides. The first seed from 1 on that gives such a block.
ReferenceSamples WithDeviationInEighths(const std::function<ReferenceSamples(uint32_t)>& noise) {
    for (uint32_t seed = 1;; ++seed) {
        const ReferenceSamples samples = noise(seed);
        int sum = 0;
        for (uint8_t sample : samples)
            sum += sample;
        if (sum % 512 != 0)
            continue;
        const int mean = sum / 512;
        int deviations = 0;
        for (uint8_t sample : samples)
            deviations += std::abs(mean - sample);
        // deviations / 512 = k / 8 with k odd.
        if (deviations % 128 == 64)
            return samples;
    }
}

std::vector<BlockRecipe> Recipes() {
    return {
        {"broad noise", [] { return BroadNoise(1); }},
        {"noise clipped at 0 and 255", [] { return ClippedNoise(2); }},
        {"near silence",
         [] {
             Lcg lcg(3);
             return MakeBlock([&](int) { return 127 + lcg.byte() % 3; });
         }},
        {"pure tone", [] { return MakeBlock([](int n) { return Tone(37.3, 90, 0.7, n); }); }},
        {"slow wave in noise",
         [] {
             Lcg lcg(4);
             return MakeBlock(
                 [&](int n) { return Tone(1.6, 60, 0.2, n) + (lcg.byte() % 41) - 20; });
         }},
        {"broad noise with a deviation of whole eighths",
         [] { return WithDeviationInEighths(BroadNoise); }},
        {"clipped noise with a deviation of whole eighths",
         [] { return WithDeviationInEighths(ClippedNoise); }},
    };
}

struct Mistake {
    const char* name;
    ReferenceRules rules;
};

std::vector<Mistake> Mistakes() {
    ReferenceRules exactPi, truncated, halfUp, awayFromZero;
    exactPi.pi = ReferenceRules::Pi::Exact;
    truncated.magnitude = ReferenceRules::Magnitude::Truncated;
    halfUp.quotient = ReferenceRules::Quotient::HalfUp;
    awayFromZero.quotient = ReferenceRules::Quotient::HalfAwayFromZero;
    return {{"pi exact", exactPi},
            {"magnitudes truncated", truncated},
            {"ties up", halfUp},
            {"ties away from zero", awayFromZero}};
}

void ReportMistakes(const std::string& name, const ReferenceSamples& samples,
                    const ReferenceBins& bins) {
    std::fprintf(stderr, "%-48s", name.c_str());
    for (const Mistake& mistake : Mistakes()) {
        const ReferenceBins wrong = ReferenceBlockSpectrum(samples, mistake.rules);
        const auto differing = std::inner_product(bins.begin(), bins.end(), wrong.begin(), 0,
                                                  std::plus<>(), std::not_equal_to<>());
        std::fprintf(stderr, "  %s: %3d", mistake.name, differing);
    }
    std::fprintf(stderr, "\n");
}

template <typename Array>
void PrintValues(const Array& values, int perLine) {
    for (size_t i = 0; i < values.size(); ++i) {
        std::printf("%s%lld,", i % static_cast<size_t>(perLine) == 0 ? "\n            " : " ",
                    static_cast<long long>(values[i]));
    }
}

}  // namespace

int main() {
    const std::vector<BlockRecipe> recipes = Recipes();
    std::printf(
        "#pragma once\n\n"
        "// Generated by fourier_golden_print.cpp from the plain reference in\n"
        "// fourier_reference.cpp; not edited by hand. Made again only on purpose:\n"
        "//   build/bin/fourier_golden_print > tests/analysis/fourier_golden.h\n"
        "//   clang-format -i tests/analysis/fourier_golden.h\n\n"
        "#include <array>\n#include <cstdint>\n\n"
        "namespace virelo::testing {\n\n"
        "struct GoldenSpectrum {\n"
        "    const char* name;\n"
        "    std::array<uint8_t, 512> samples;\n"
        "    // S(1)..S(256) in units of 0.0001.\n"
        "    std::array<int64_t, 256> units;\n"
        "};\n\n"
        "inline constexpr std::array<GoldenSpectrum, %zu> kGoldenSpectra{{",
        recipes.size());
    for (const BlockRecipe& recipe : recipes) {
        const ReferenceSamples samples = recipe.make();
        const ReferenceBins bins = ReferenceBlockSpectrum(samples);
        ReportMistakes(recipe.name, samples, bins);
        std::printf("\n    {\"%s\",\n        {{", recipe.name.c_str());
        PrintValues(samples, 16);
        std::printf("\n        }},\n        {{");
        PrintValues(bins, 8);
        std::printf("\n        }}},");
    }
    std::printf("\n}};\n\n}  // namespace virelo::testing\n");
    return 0;
}
