// The analyser's transform, checked against a plain DFT computed here in
// long double.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

#include "wavanalyser/real_fft.h"

namespace virelo::testing {
namespace {

using Complex = std::complex<long double>;

// F(k) = sum over j of x_j e^(sign 2 pi i j k / N).
Complex PlainDft(const std::vector<Complex>& x, size_t k, int sign) {
    // Accumulates the sum in long double, so the reference's own rounding stays far below the
    // single-precision errors that the tests allow for.
    const long double n = static_cast<long double>(x.size());
    Complex sum = 0;
    for (size_t j = 0; j < x.size(); ++j) {
        // j * k is reduced modulo N before it becomes an angle. Whole turns do not change the
        // result, and a small angle keeps cos and sin accurate: at N = 8, j = 7 and k = 3 give 21
        // % 8 = 5, so 5/8 of a turn.
        const long double angle = sign * 2 * M_PIl * static_cast<long double>(j * k % x.size()) / n;
        sum += x[j] * Complex(std::cos(angle), std::sin(angle));
    }
    return sum;
}

// The fixed seed gives the same samples on each run, so a failure can be repeated.
std::vector<double> RandomSamples(size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(-32768, 32767);
    std::vector<double> x(n);
    for (double& v : x)
        v = value(random);
    return x;
}

TEST(RealFFT, MatchesAPlainDft) {
    for (size_t n : {4u, 8u, 32u, 256u, 4096u}) {
        const std::vector<double> input = RandomSamples(n, static_cast<unsigned>(n));
        std::vector<double> x = input;
        RealFFT(x);
        std::vector<Complex> samples(input.begin(), input.end());
        // Single-precision twiddles: errors of about 1e-7 of the total.
        long double scale = 0;
        for (double v : input)
            scale += std::fabs(v);
        const double tolerance = static_cast<double>(scale) * 2e-7;
        // RealFFT works in place and packs its result. F(0) and F(N/2) are real for real input, so
        // they share the first two slots; bin k then sits at x[2k] and x[2k + 1].
        EXPECT_NEAR(x[0], static_cast<double>(PlainDft(samples, 0, 1).real()), tolerance) << n;
        EXPECT_NEAR(x[1], static_cast<double>(PlainDft(samples, n / 2, 1).real()), tolerance) << n;
        // Bins above N/2 have no slot of their own: for real input they are the conjugates of the
        // bins below.
        for (size_t k = 1; k < n / 2; ++k) {
            const Complex want = PlainDft(samples, k, 1);
            ASSERT_NEAR(x[2 * k], static_cast<double>(want.real()), tolerance) << n << " k " << k;
            ASSERT_NEAR(x[2 * k + 1], static_cast<double>(want.imag()), tolerance)
                << n << " k " << k;
        }
    }
}

TEST(RealFFT, TwiddlesAreRoundedToSinglePrecision) {
    // An impulse at j = 1 gives F(k) = e^(2 pi i k / N) exactly; the rounded
    // twiddles leave errors far above double precision but within single.
    std::vector<double> x(1024, 0.0);
    x[1] = 1;
    RealFFT(x);
    double largest = 0;
    for (size_t k = 1; k < 512; ++k) {
        const double angle = 2 * M_PI * static_cast<double>(k) / 1024;
        largest = std::max(largest, std::fabs(x[2 * k] - std::cos(angle)));
        largest = std::max(largest, std::fabs(x[2 * k + 1] - std::sin(angle)));
    }
    // The lower bound matters too: it fails if the twiddles are ever computed in full double
    // precision, which would change the analyser's numbers.
    EXPECT_GT(largest, 1e-12);
    EXPECT_LT(largest, 1e-6);
}

TEST(PlotIt, ForwardAndInverseMatchThePlainDft) {
    constexpr size_t kN = 64;
    const std::vector<double> input = RandomSamples(2 * kN, 11);
    std::vector<Complex> values(kN);
    for (size_t i = 0; i < kN; ++i)
        values[i] = Complex(input[2 * i], input[2 * i + 1]);
    // Neither direction is scaled: the inverse is compared with a plain sum too, with no division
    // by N.
    for (int sign : {1, -1}) {
        std::vector<double> x = input;
        PlotIt(x.data(), kN, sign);
        for (size_t k = 0; k < kN; ++k) {
            const Complex want = PlainDft(values, k, sign);
            ASSERT_NEAR(x[2 * k], static_cast<double>(want.real()), 0.5) << sign << " " << k;
            ASSERT_NEAR(x[2 * k + 1], static_cast<double>(want.imag()), 0.5) << sign << " " << k;
        }
    }
}

TEST(SpectrumMagnitudes, AToneOf1000HzPeaksAtItsBin) {
    std::vector<double> x(1024);
    for (size_t j = 0; j < x.size(); ++j)
        x[j] = 100 * std::sin(2 * M_PI * 1000 * static_cast<double>(j) / 8000);
    RealFFT(x);
    const std::vector<double> m = SpectrumMagnitudes(x);
    ASSERT_EQ(m.size(), 512u);
    const size_t peak = static_cast<size_t>(std::max_element(m.begin(), m.end()) - m.begin());
    // 1000 * 1024 / 8000 = 128 exactly, so the tone makes whole cycles in the block and does not
    // leak into neighbours such as bin 127.
    EXPECT_EQ(peak, 128u);
    // A sine of amplitude A gives A * N / 2 in its bin, here 51200.
    EXPECT_NEAR(m[128], 100 * 1024 / 2.0, 1e-2);
    EXPECT_LT(m[127], 1e-3);
    EXPECT_LT(m[0], 1e-3);
}

}  // namespace
}  // namespace virelo::testing
