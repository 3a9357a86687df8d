#pragma once

#include <cstdint>
#include <string>

#include "wavanalyser/read_only_file.h"
#include "wavanalyser/view_selection.h"
#include "wavanalyser/wav_layout.h"

namespace virelo {

// The sample bytes of a range of frames, read from the file through a
// handle of its own for as long as the range plays.
class PcmRangeReader {
  public:
    // Opens the file for the range.
    Status open(const std::string& path, const WavLayout& layout, FrameRange range);
    void close() { file_.close(); }

    // Copies up to maxBytes (whole frames) from the current position; 0 at
    // the end of the range or of the file.
    Result<int64_t> read(uint8_t* out, int64_t maxBytes);
    // Back to the first frame of the range.
    void rewind() { position_ = 0; }

    int64_t frames() const { return range_.count; }
    int frameBytes() const { return frameBytes_; }

  private:
    ReadOnlyFile file_;
    WavLayout layout_;
    FrameRange range_;
    int frameBytes_ = 1;
    int64_t position_ = 0;  // frames into the range
};

}  // namespace virelo
