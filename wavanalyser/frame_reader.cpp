/*
 * Reads a range of WAV frames block by block through one reused buffer, passing only whole frames
 * to the callback. The data is therefore valid only during each call.
 */
#include "wavanalyser/frame_reader.h"

#include <algorithm>
#include <vector>

namespace virelo {
namespace {

constexpr int64_t kBlockBytes = 4 << 20;

}  // namespace

Result<int64_t> ReadFrames(ReadOnlyFile& file, const WavLayout& layout, int64_t firstFrame,
                           int64_t frames,
                           const std::function<void(const uint8_t*, int64_t)>& take) {
    const int64_t frameBytes = layout.format.frameBytes();
    if (frameBytes <= 0 || firstFrame < 0)
        return 0;
    // Clips to the data: frame 900 of 1000 with 200 asked leaves 100. A start past the end gives a
    // negative count, caught next.
    frames = std::min(frames, layout.frames - firstFrame);
    if (frames <= 0)
        return 0;
    // With 4-byte frames a block holds 1048576; the minimum of 1 keeps the loop moving for huge
    // frames.
    const int64_t framesPerBlock = std::max<int64_t>(1, kBlockBytes / frameBytes);
    std::vector<uint8_t> block(static_cast<size_t>(std::min(frames, framesPerBlock) * frameBytes));
    int64_t done = 0;
    while (done < frames) {
        const int64_t want = std::min(frames - done, framesPerBlock);
        const int64_t offset = layout.dataStart + (firstFrame + done) * frameBytes;
        const Result<int64_t> read =
            file.readAt(offset, block.data(), static_cast<size_t>(want * frameBytes));
        if (!read.ok())
            return read.status();
        const int64_t got = read.value();
        // Integer division drops a frame cut off by the end of the file.
        const int64_t whole = got / frameBytes;
        if (whole > 0)
            take(block.data(), whole);
        done += whole;
        if (whole < want)
            break;  // the file is shorter than its header says
    }
    return done;
}

}  // namespace virelo
