/*
 * Transforms real samples at about half the cost by treating each pair of neighbours as one
 * complex number. RealFFT runs PlotIt over those pairs and then separates the mixed spectra of the
 * even and odd samples; SpectrumMagnitudes reads the packed result, whose first pair holds two
 * real values. Angles are stepped by recurrence in double precision and Single rounds them at the
 * point of use, so changing either can change the output digits.
 */
#include "wavanalyser/real_fft.h"

#include <cmath>
#include <utility>
#include <vector>

namespace virelo {
namespace {

// The analyser's constants, as written.
constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 6.28318530717959;

double Single(double value) {
    return static_cast<double>(static_cast<float>(value));
}

}  // namespace

void PlotIt(double* data, size_t n, int sign) {
    // 1-based indexing, as the algorithm is written: x(k) is data[k - 1].
    auto x = [data](size_t k) -> double& { return data[k - 1]; };
    const size_t reals = 2 * n;

    // Bit-reversal order: j counts with the carry running from the top bit down. For n = 4 it
    // takes 1, 5, 3, 7 as i takes 1, 3, 5, 7, and the test j > i swaps each pair once, here 3 with
    // 5.
    size_t j = 1;
    for (size_t i = 1; i <= reals; i += 2) {
        if (j > i) {
            std::swap(x(j), x(i));
            std::swap(x(j + 1), x(i + 1));
        }
        size_t m = n;
        while (m >= 2 && j > m) {
            j -= m;
            m /= 2;
        }
        j += m;
    }

    // Each stage's butterflies are independent pairs, so they are taken
    // block by block (contiguous in memory) with the twiddles of the stage
    // computed first by the same recurrence: the same arithmetic, in an
    // order the cache likes.
    std::vector<double> twiddles;
    twiddles.reserve(n);
    size_t mmax = 2;
    while (reals > mmax) {
        const size_t step = 2 * mmax;
        const double theta = kTwoPi / (sign * static_cast<double>(mmax));
        const double half = std::sin(theta / 2);
        // This is cos(theta) - 1, written so that small angles keep digits which the subtraction
        // would lose.
        const double wpr = -2 * half * half;
        const double wpi = std::sin(theta);
        double wr = 1;
        double wi = 0;
        twiddles.clear();
        for (size_t m = 1; m <= mmax; m += 2) {
            twiddles.push_back(Single(wr));
            twiddles.push_back(Single(wi));
            const double t = wr;
            wr = wr * wpr - wi * wpi + wr;
            wi = wi * wpr + t * wpi + wi;
        }
        for (size_t block = 0; block < reals; block += step) {
            double* low = data + block;
            double* high = low + mmax;
            for (size_t q = 0; q < mmax; q += 2) {
                const double wrs = twiddles[q];
                const double wis = twiddles[q + 1];
                const double tr = wrs * high[q] - wis * high[q + 1];
                const double ti = wrs * high[q + 1] + wis * high[q];
                // high is written first, because both results need the old value still held in
                // low.
                high[q] = low[q] - tr;
                high[q + 1] = low[q + 1] - ti;
                low[q] = low[q] + tr;
                low[q + 1] = low[q + 1] + ti;
            }
        }
        mmax = step;
    }
}

void RealFFT(std::vector<double>& data) {
    const size_t n = data.size() / 2;
    if (n < 2)
        return;
    auto x = [&data](size_t k) -> double& { return data[k - 1]; };
    const double theta = kPi / static_cast<double>(n);
    PlotIt(data.data(), n, 1);

    const double c1 = 0.5;
    const double c2 = -0.5;
    const double half = std::sin(theta / 2);
    const double wpr = -2 * half * half;
    const double wpi = std::sin(theta);
    double wr = 1 + wpr;
    double wi = wpi;
    // Bin i - 1 is worked together with its mirror n - i + 1. For N = 8, n is 4: i = 2 pairs x(3),
    // x(4) with x(7), x(8), and at i = 3 both ends are x(5), x(6), the middle bin. All four sums
    // are taken before the writes, which overwrite their inputs.
    for (size_t i = 2; i <= n / 2 + 1; ++i) {
        const size_t i1 = 2 * i - 1;
        const size_t i2 = 2 * i;
        const size_t i3 = 2 * n + 3 - i2;
        const size_t i4 = i3 + 1;
        const double wrs = Single(wr);
        const double wis = Single(wi);
        const double h1r = c1 * (x(i1) + x(i3));
        const double h1i = c1 * (x(i2) - x(i4));
        const double h2r = -c2 * (x(i2) + x(i4));
        const double h2i = c2 * (x(i1) - x(i3));
        x(i1) = h1r + wrs * h2r - wis * h2i;
        x(i2) = h1i + wrs * h2i + wis * h2r;
        x(i3) = h1r - wrs * h2r + wis * h2i;
        x(i4) = -h1i + wrs * h2i + wis * h2r;
        const double t = wr;
        wr = wr * wpr - wi * wpi + wr;
        wi = wi * wpr + t * wpi + wi;
    }
    // The sum of the even samples plus or minus that of the odd ones gives F(0) and F(N/2), both
    // real, so they share the first pair.
    const double t = x(1);
    x(1) = t + x(2);
    x(2) = t - x(2);
}

std::vector<double> SpectrumMagnitudes(const std::vector<double>& transformed) {
    const size_t n = transformed.size() / 2;
    std::vector<double> magnitudes(n);
    for (size_t i = 0; i < n; ++i) {
        const double re = transformed[2 * i];
        const double im = transformed[2 * i + 1];
        magnitudes[i] = std::sqrt(re * re + im * im);
    }
    return magnitudes;
}

}  // namespace virelo
