#pragma once

// The two sets of loops behind ComputeBlockSpectrum, for the tests that hold
// them to the same bits and for the benchmark.

#include <cstdint>

#include "analysis/block_fourier.h"

namespace virelo {

// Baseline: plain loops for every processor. Avx2Fma: the same loops four
// values at a time, where each division of a count by 10000 becomes a
// multiplication with one fused correction that gives the same double
// (every other operation is the same IEEE operation in the same order, and
// no multiply and add is contracted). ComputeBlockSpectrum takes the widest
// the processor has.
enum class SpectrumKernel { Baseline, Avx2Fma };
bool SpectrumKernelAvailable(SpectrumKernel kernel);

// As ComputeBlockSpectrum, with the given loops (the baseline ones when the
// processor lacks the others).
void ComputeBlockSpectrumWith(SpectrumKernel kernel, const AnalysisBlock& block,
                              BandSpectrum& spectrum);

// How many whole counts in [first, last] the Avx2Fma division gets wrong
// (0 where it is not available). Every count from -2^31 to 2^31 was checked
// once; tests check a spread of them.
int64_t CountCorrectedDivisionMisses(int64_t first, int64_t last);

}  // namespace virelo
