#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/status.h"
#include "recording/channel_wav_files.h"
#include "recording/recording_file.h"
#include "recording/recording_header.h"
#include "recording/recording_record.h"

namespace virelo {

// The recorder's counters, part of the program-wide state that the caller
// owns and other controls read or change between frames.
struct RecorderCounters {
    int64_t recordCounter = 0;  // the last record written; 1 after the header
    int blockPosition = 0;      // 0 before the first sample, then 1..512
    bool markPending = false;   // a mark was set while this block was filled
};

// What one call of writeFrame did.
struct FrameWriteResult {
    Status status;              // a failed write of the record or of the WAV files
    int64_t writtenRecord = 0;  // the record number this frame wrote; 0 when none
};

// The file side of the recorder: writes the header, collects the samples of
// each frame into a block of 512 and writes every complete block as the next
// data record. A block is complete when the first sample after its 512th
// arrives; the samples of an incomplete block are never written.
class RecordingWriter {
  public:
    // Called with the 512 stored channel 1 bytes of each complete block,
    // before the block is written (the spectrum is computed there).
    using BlockHook = std::function<void(BlockBytes channel1)>;

    RecordingWriter() = default;

    void setBlockHook(BlockHook hook) { blockHook_ = std::move(hook); }

    // Creates the file at path with its header record: the comment (UTF-8,
    // cut to 100 characters), the settings text with the start time,
    // "channel 3 " and "channel 4 ". The file takes its name only once the
    // header is in it: a start that fails leaves no file behind, and an
    // existing file of that name is replaced only with ReplaceExisting (what
    // the user confirmed), never written through a link. Sets recordCounter
    // to 1 and blockPosition to 0; markPending is left as it is.
    Status start(const std::string& path, ReplacePolicy policy, std::string_view commentUtf8,
                 const RecordingSettings& settings, const LocalDateTime& now,
                 RecorderCounters& counters);

    // Stores one frame (channels 1..4) at the next block position. When the
    // block already holds 512 samples, first completes it: hands channel 1
    // to the hook, appends the block to wavFiles (when not null), stamps it
    // with the mark flag and the time now, clears markPending and writes it as
    // record recordCounter + 1. A failed write of the block (to the WAV
    // files or to the recording) takes the block out of every file again, so
    // that the recording ends with its last whole record and the WAV files
    // hold the samples of the records kept; recordCounter and markPending
    // stay as they were, so the next block takes the same number.
    FrameWriteResult writeFrame(const ChannelSamples& channels, RecorderCounters& counters,
                                const LocalDateTime& now, ChannelWavFiles* wavFiles);

    // Closes the file; the block being filled is dropped.
    void stop();

    // Closes the file and removes it, when it holds nothing but the header
    // this writer wrote and its name still leads to it: a recording that is
    // given up before it began leaves no file that blocks its name.
    void discard();

    bool isRecording() const { return file_.isOpen(); }
    const std::string& path() const { return file_.path(); }
    const RecordingRecord& header() const { return header_; }

  private:
    FrameWriteResult completeBlock(RecorderCounters& counters, const LocalDateTime& now,
                                   ChannelWavFiles* wavFiles);
    void clearSampleFields();

    RecordingFile file_;
    RecordingRecord header_;
    RecordingRecord block_;
    BlockHook blockHook_;
};

}  // namespace virelo
