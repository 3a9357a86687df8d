#include "fourier_reference.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>
#include <vector>

namespace virelo::testing {
namespace {

// Wide enough for every exact intermediate below (all well below 2^127).
__extension__ typedef __int128 Wide;

// A fixed-point number with four decimals: a whole count of 0.0001.
using Fixed = int64_t;
constexpr Fixed kOne = 10000;

Fixed Narrow(Wide value) {
    if (value > INT64_MAX || value < INT64_MIN)
        throw std::overflow_error("fixed-point value out of range");
    return static_cast<Fixed>(value);
}

// numerator / denominator (denominator > 0), exactly, to a whole number: the
// nearest one, or by the given rule for a tie.
Wide RoundQuotient(Wide numerator, Wide denominator, ReferenceRules::Quotient rule) {
    Wide floor = numerator / denominator;
    Wide remainder = numerator % denominator;
    if (remainder < 0) {
        floor -= 1;
        remainder += denominator;
    }
    // numerator / denominator = floor + remainder / denominator, 0 <= remainder < denominator.
    if (2 * remainder < denominator)
        return floor;
    if (2 * remainder > denominator)
        return floor + 1;
    switch (rule) {
        case ReferenceRules::Quotient::HalfEven:
            return floor % 2 == 0 ? floor : floor + 1;
        case ReferenceRules::Quotient::HalfUp:
            return floor + 1;
        case ReferenceRules::Quotient::HalfAwayFromZero:
            return floor < 0 ? floor : floor + 1;
    }
    throw std::logic_error("unknown rounding rule");
}

// The fixed-point number a divided by the whole number n, to 0.0001.
Fixed DivideByWhole(Wide a, Wide n, ReferenceRules::Quotient rule) {
    return Narrow(RoundQuotient(a, n, rule));
}

// The fixed-point number a divided by the fixed-point number b, to 0.0001:
// (a / 10000) / (b / 10000) = a × 10000 / b counts.
Fixed DivideFixed(Wide a, Wide b, ReferenceRules::Quotient rule) {
    return Narrow(RoundQuotient(a * kOne, b, rule));
}

// The product of two fixed-point numbers, to 0.0001:
// (a / 10000) × (b / 10000) = a × b / 10000 counts.
Fixed MultiplyFixed(Wide a, Wide b, ReferenceRules::Quotient rule) {
    return Narrow(RoundQuotient(a * b, kOne, rule));
}

// The value of a fixed-point number as a double (the double nearest to it).
double ValueOf(Fixed x) {
    return static_cast<double>(x) / static_cast<double>(kOne);
}

// The multiple of 0.0001 nearest to the double x, ties to the even
// neighbour, found exactly: x = m × 2^e with m whole, so x in counts of
// 0.0001 is m × 10000 × 2^e, a fraction with a power of two below.
Fixed StoreRounded(double x) {
    if (!std::isfinite(x))
        throw std::domain_error("not a finite value");
    if (x == 0)
        return 0;
    int exponent = 0;
    const double fraction = std::frexp(x, &exponent);  // x = fraction × 2^exponent
    const auto mantissa = static_cast<int64_t>(std::ldexp(fraction, 53));  // exact
    exponent -= 53;  // x = mantissa × 2^exponent exactly
    const Wide counts = Wide{mantissa} * kOne;
    if (exponent >= 0) {
        if (exponent > 40)
            throw std::overflow_error("value out of range");
        return Narrow(counts << exponent);
    }
    if (-exponent >= 100)  // |x| × 10000 < 2^67 × 2^-100: far below one half
        return 0;
    return Narrow(RoundQuotient(counts, Wide{1} << -exponent, ReferenceRules::Quotient::HalfEven));
}

// sqrt(n) for n >= 0: the whole number nearest to it (never a tie, as the
// square root of a whole number is whole or irrational), or cut down.
Fixed SquareRootCounts(Wide n, ReferenceRules::Magnitude rule) {
    auto root = static_cast<Wide>(std::sqrt(static_cast<double>(n)));
    while (root * root > n)
        --root;
    while ((root + 1) * (root + 1) <= n)
        ++root;
    // Now root = floor(sqrt(n)); sqrt(n) > root + 1/2 exactly when
    // n > root² + root + 1/4, that is n > root² + root for whole numbers.
    if (rule == ReferenceRules::Magnitude::Rounded && n > root * root + root)
        ++root;
    return Narrow(root);
}

}  // namespace

std::string ReferenceRules::describe() const {
    std::string text = pi == Pi::Truncated ? "pi 3.14159265" : "pi exact";
    text += magnitude == Magnitude::Rounded ? ", magnitudes rounded" : ", magnitudes truncated";
    switch (quotient) {
        case Quotient::HalfEven:
            text += ", quotients half to even";
            break;
        case Quotient::HalfUp:
            text += ", quotients half up";
            break;
        case Quotient::HalfAwayFromZero:
            text += ", quotients half away from zero";
            break;
    }
    return text;
}

ReferenceBins ReferenceBlockSpectrum(const ReferenceSamples& samples, const ReferenceRules& rules) {
    const int N = kReferenceBlockLength;
    // Indexed 1..N; element 0 is never used.
    std::vector<Fixed> re(N + 1, 0), im(N + 1, 0);

    // 1. Load.
    for (int j = 1; j <= N; ++j) {
        re[j] = Fixed{samples[static_cast<size_t>(j - 1)]} * kOne;
        im[j] = 0;
    }

    // 2. Statistics. The sums of fixed-point numbers are exact.
    Wide sum = 0;
    for (int j = 1; j <= N; ++j)
        sum += re[j];
    const Fixed mean = DivideByWhole(sum, N, rules.quotient);
    Wide deviations = 0;
    for (int j = 1; j <= N; ++j)
        deviations += mean > re[j] ? mean - re[j] : re[j] - mean;
    Fixed mad = DivideByWhole(deviations, N, rules.quotient);
    if (mad < kOne)
        mad = kOne;

    // 3. Bit-reversal reordering.
    int k = 1;
    for (int i = 1; i <= N - 1; ++i) {
        if (i < k) {
            std::swap(re[i], re[k]);
            std::swap(im[i], im[k]);
        }
        int h = N / 2;
        while (h < k) {
            k = k - h;
            h = h / 2;
        }
        k = k + h;
    }

    // 4. Butterfly stages.
    const double pi = rules.pi == ReferenceRules::Pi::Truncated ? 3.14159265 : std::numbers::pi;
    const int M = static_cast<int>(std::log(static_cast<double>(N)) / std::log(2.0));
    if (M != 9)
        throw std::logic_error("expected 9 stages");
    for (int L = 1; L <= M; ++L) {
        const int span = 1 << L;
        const int halfspan = span / 2;
        const double cr = std::cos(pi / halfspan);
        const double ci = -std::sin(pi / halfspan);
        double ur = 1;
        double ui = 0;
        for (int g = 1; g <= halfspan; ++g) {
            for (int i = g; i <= N; i += span) {
                const int p = i + halfspan;
                const double tr = ValueOf(re[p]) * ur - ValueOf(im[p]) * ui;
                const double ti = ValueOf(im[p]) * ur + ValueOf(re[p]) * ui;
                re[p] = StoreRounded(ValueOf(re[i]) - tr);
                im[p] = StoreRounded(ValueOf(im[i]) - ti);
                re[i] = StoreRounded(ValueOf(re[i]) + tr);
                im[i] = StoreRounded(ValueOf(im[i]) + ti);
            }
            const double t = ur;
            ur = t * cr - ui * ci;
            ui = ui * cr + t * ci;
        }
    }

    // 5. No division by N.

    // 6. Constant component: half the first frequency, re(2) / 2 and im(2) / 2.
    re[1] = DivideByWhole(re[2], 2, rules.quotient);
    im[1] = DivideByWhole(im[2], 2, rules.quotient);

    // 7. Magnitudes: sqrt((re/10000)² + (im/10000)²) × 10000 = sqrt(re² + im²) counts.
    std::vector<Fixed> mag(kReferenceBinCount + 1, 0);
    for (int j = 1; j <= kReferenceBinCount; ++j)
        mag[j] = SquareRootCounts(Wide{re[j]} * re[j] + Wide{im[j]} * im[j], rules.magnitude);

    // 8. Peak, starting at 0.01.
    Fixed peak = kOne / 100;
    for (int j = 1; j <= kReferenceBinCount; ++j) {
        if (mag[j] > peak)
            peak = mag[j];
    }

    ReferenceBins S{};
    for (int j = 1; j <= kReferenceBinCount; ++j) {
        // 9. Normalise: (150 × mag(j)) / peak.
        const Fixed normalised = DivideFixed(Wide{150} * mag[j], peak, rules.quotient);
        // 10. Scale by variability: MAD × S(j).
        S[static_cast<size_t>(j - 1)] = MultiplyFixed(mad, normalised, rules.quotient);
    }
    return S;
}

}  // namespace virelo::testing
