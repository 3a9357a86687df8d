#pragma once

#include <cstddef>
#include <vector>

namespace virelo {

// In-place radix-2 complex FFT of n complex values stored as 2n reals
// (re, im, re, im, ...), n a power of two; sign +1 forward, -1 inverse.
// The twiddle factors advance by the trigonometric recurrence in double
// precision and are rounded to single precision where they are used, so
// that results match the analyser's reference arithmetic.
void PlotIt(double* data, size_t n, int sign);

// Forward transform of N real values (N a power of two, at least 4) by an
// N/2-point complex transform. Afterwards x[0] is F(0), x[1] is F(N/2), and
// x[2k], x[2k + 1] are the real and imaginary parts of F(k) for
// k = 1 .. N/2 - 1, where F(k) = sum over j of x_j e^(+2 pi i j k / N).
void RealFFT(std::vector<double>& x);

// The magnitudes M(1..N/2) of a RealFFT result: M(1) combines F(0) and
// F(N/2), M(k + 1) = |F(k)|.
std::vector<double> SpectrumMagnitudes(const std::vector<double>& transformed);

}  // namespace virelo
