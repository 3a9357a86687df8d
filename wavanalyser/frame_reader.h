#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "wavanalyser/read_only_file.h"
#include "wavanalyser/wav_layout.h"

namespace virelo {

// Reads whole frames of a WAV file's data chunk in large blocks and hands
// each block to `take` (data, frame count), in file order. Reads `frames`
// frames from `firstFrame`, or fewer when the data ends sooner. Returns the
// frames handed over, or the read error.
Result<int64_t> ReadFrames(ReadOnlyFile& file, const WavLayout& layout, int64_t firstFrame,
                           int64_t frames,
                           const std::function<void(const uint8_t*, int64_t)>& take);

}  // namespace virelo
