#pragma once

#include "recording/recording_record.h"

namespace virelo {

// Gathers the samples of the four channels into blocks of 512, stored as a
// data record stores them (normalised; channel 1 in field 2, channel 2 in
// field 1). A block is complete when the first sample after its 512th
// arrives: the samples of a block that never fills, or whose successor never
// begins, are never handed on.
class BlockAssembler {
  public:
    // Stores one sample of each channel. When the block being filled held
    // 512 already, it is complete: it comes back (valid until the next call)
    // and these samples begin the next block. Otherwise null.
    const RecordingRecord* add(const ChannelSamples& channels);

    // Samples in the block being filled: 0 before the first, then 1..512.
    int position() const { return position_; }
    // The block being filled: its first position() samples.
    const RecordingRecord& filling() const { return filling_; }

  private:
    RecordingRecord filling_;
    RecordingRecord complete_;
    int position_ = 0;
};

}  // namespace virelo
