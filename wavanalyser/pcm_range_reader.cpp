#include "wavanalyser/pcm_range_reader.h"

#include <algorithm>

namespace virelo {

bool PcmRangeReader::open(const std::string& path, const WavLayout& layout, FrameRange range) {
    layout_ = layout;
    range_ = range;
    frameBytes_ = std::max(1, layout.format.frameBytes());
    position_ = 0;
    if (!file_.open(path)) {
        error_ = file_.error();
        return false;
    }
    return true;
}

int64_t PcmRangeReader::read(uint8_t* out, int64_t maxBytes) {
    const int64_t frames = std::min(maxBytes / frameBytes_, range_.count - position_);
    if (frames <= 0 || !file_.isOpen())
        return 0;
    const int64_t offset = layout_.dataStart + (range_.first + position_) * frameBytes_;
    const int64_t got = file_.readAt(offset, out, static_cast<size_t>(frames * frameBytes_));
    if (got < 0) {
        error_ = file_.error();
        return -1;
    }
    const int64_t whole = got / frameBytes_;
    position_ += whole;
    if (whole < frames)
        range_.count = position_;  // the file ended sooner: the range ends here
    return whole * frameBytes_;
}

}  // namespace virelo
