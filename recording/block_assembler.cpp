/*
 * Fills a record sample by sample and hands it back on the call that begins the next one.
 */
#include "recording/block_assembler.h"

#include <utility>

namespace virelo {

const RecordingRecord* BlockAssembler::add(const ChannelSamples& channels) {
    const RecordingRecord* completed = nullptr;
    if (position_ == kBlockLength) {
        // After the swap filling_ holds an older block, so it must be blanked before reuse.
        std::swap(filling_, complete_);
        filling_ = RecordingRecord();
        position_ = 0;
        completed = &complete_;
    }
    ++position_;
    for (int channel = 1; channel <= kChannelCount; ++channel)
        PutSample(filling_, channel, position_, channels[static_cast<size_t>(channel - 1)]);
    return completed;
}

}  // namespace virelo
