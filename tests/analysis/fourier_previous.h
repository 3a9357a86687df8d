#pragma once

#include "analysis/block_fourier.h"

namespace virelo::testing {

// ComputeBlockSpectrum as it was before it was made faster (same rules,
// plain loops): the reference for "the same bits".
void PreviousBlockSpectrum(const AnalysisBlock& block, BandSpectrum& spectrum);

}  // namespace virelo::testing
