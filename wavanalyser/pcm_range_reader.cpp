/*
 * Reads a range of frames piece by piece, turning a position counted in frames into a byte offset
 * in the file.
 */
#include "wavanalyser/pcm_range_reader.h"

#include <algorithm>

namespace virelo {

Status PcmRangeReader::open(const std::string& path, const WavLayout& layout, FrameRange range) {
    layout_ = layout;
    range_ = range;
    frameBytes_ = std::max(1, layout.format.frameBytes());
    position_ = 0;
    return file_.open(path);
}

Result<int64_t> PcmRangeReader::read(uint8_t* out, int64_t maxBytes) {
    const int64_t frames = std::min(maxBytes / frameBytes_, range_.count - position_);
    if (frames <= 0 || !file_.isOpen())
        return int64_t{0};
    // With data from byte 44, 4-byte frames, first 100 and position 50, this is 44 + 600 = 644.
    const int64_t offset = layout_.dataStart + (range_.first + position_) * frameBytes_;
    const Result<int64_t> read =
        file_.readAt(offset, out, static_cast<size_t>(frames * frameBytes_));
    if (!read.ok())
        return read;
    const int64_t got = read.value();
    // A frame cut off by the file's end is dropped.
    const int64_t whole = got / frameBytes_;
    position_ += whole;
    if (whole < frames)
        range_.count = position_;  // the file ended sooner: the range ends here
    return whole * frameBytes_;
}

}  // namespace virelo
