#pragma once

// A second, deliberately plain implementation of the block spectrum, written
// for the tests only: it shares no code with analysis/, follows the
// computation step by step in the order the steps are defined, keeps every
// fixed-point number as a whole count of 0.0001 and rounds every value it
// stores exactly (no floating-point shortcut). It is slow and not meant to be
// anything else.
//
// Its rules can be switched to three plausible mistakes, so that a test can
// show that a table computed with the right rules tells each mistake apart.

#include <array>
#include <cstdint>
#include <string>

namespace virelo::testing {

// How the reference computes. The defaults are the program's rules; every
// other value is a mistake a test wants to catch.
struct ReferenceRules {
    enum class Pi {
        Truncated,  // 3.14159265, the value the twiddle factors are built from
        Exact,      // the double nearest to pi (a mistake)
    };
    enum class Magnitude {
        Rounded,    // nearest 0.0001, as every stored value
        Truncated,  // cut towards zero (a mistake)
    };
    // How a quotient (mean, mean absolute deviation, the halved first bin,
    // the normalisation and the scaling by the deviation) goes to 0.0001.
    enum class Quotient {
        HalfEven,          // ties to the even neighbour
        HalfUp,            // ties towards +infinity (a mistake)
        HalfAwayFromZero,  // ties away from zero, as std::round (a mistake)
    };

    Pi pi = Pi::Truncated;
    Magnitude magnitude = Magnitude::Rounded;
    Quotient quotient = Quotient::HalfEven;

    std::string describe() const;
};

constexpr int kReferenceBlockLength = 512;
constexpr int kReferenceBinCount = 256;

// The 512 sample bytes of a block, and its 256 values S(1)..S(256) as whole
// counts of 0.0001.
using ReferenceSamples = std::array<uint8_t, kReferenceBlockLength>;
using ReferenceBins = std::array<int64_t, kReferenceBinCount>;

ReferenceBins ReferenceBlockSpectrum(const ReferenceSamples& samples,
                                     const ReferenceRules& rules = {});

}  // namespace virelo::testing
