#pragma once

#include <cstddef>
#include <functional>

#include "analysis/block_fourier.h"

namespace virelo::testing {

// A block of 512 samples, sample n being sampleAt(n).
inline AnalysisBlock BlockOf(const std::function<int(int)>& sampleAt) {
    AnalysisBlock block;
    for (int n = 0; n < 512; ++n)
        block.samples[static_cast<size_t>(n)] = sampleAt(n);
    return block;
}

}  // namespace virelo::testing
