#pragma once

#include <string>

#include "acquisition/device_link.h"
#include "common/clock.h"
#include "recording/channel_wav_files.h"
#include "recording/recording_writer.h"

namespace virelo {

// The recorder of a live session: the recording file, the four optional WAV
// files and the recorder's LED, driven frame by frame. It owns its counters
// (the last record written, the position in the block being filled, the mark
// flag of the block being filled). Widget-free: the window and the command
// line drive it alike.
class SessionRecorder {
  public:
    explicit SessionRecorder(DeviceLink& device) : device_(device) {}

    // Creates the recording at path with its header; an existing file of
    // that name is replaced only with ReplaceExisting (the user confirmed
    // it). The record counter becomes 1 and the block position 0.
    Status start(const std::string& path, ReplacePolicy policy, std::string_view commentUtf8,
                 const RecordingSettings& settings, const LocalDateTime& now);
    // Creates the four WAV files beside the recording, under the same
    // policy: files of another recording are never replaced.
    Status createWavFiles();
    // Gives up a recording that has not begun: closes it and removes the
    // file, which holds nothing but its header.
    void discard() { writer_.discard(); }
    // Lights the recorder's LED: from now on frames are written.
    void begin();
    // Between begin() and stop().
    bool recording() const { return begun_; }

    // A mark was set: the next record written carries the mark flag.
    void flagNextBlock() { counters_.markPending = true; }
    void clearBlockFlag() { counters_.markPending = false; }
    bool nextBlockFlagged() const { return counters_.markPending; }

    // Stores one frame; every 512 frames writes a record (and appends it to
    // the WAV files). A failed write, or a recording file that was removed
    // from its folder, comes back as a failure.
    FrameWriteResult writeFrame(const SampleFrame& frame, const LocalDateTime& now);

    // Stops recording: closes the file (the block being filled is not
    // written) and puts the LED out.
    void stop();
    // Writes the final sizes of the WAV files and closes them.
    Status finishWavFiles();

    bool wavFilesOpen() const { return wavFiles_.isOpen(); }
    // The last record written: 1 after the header.
    int64_t recordCounter() const { return counters_.recordCounter; }
    void setBlockHook(RecordingWriter::BlockHook hook) { writer_.setBlockHook(std::move(hook)); }
    const RecordingRecord& header() const { return writer_.header(); }
    const std::string& path() const { return writer_.path(); }

  private:
    Status checkStillInPlace() const;

    DeviceLink& device_;
    RecorderCounters counters_;
    RecordingWriter writer_;
    ReplacePolicy policy_ = ReplacePolicy::KeepExisting;
    ChannelWavFiles wavFiles_;
    bool ledLit_ = false;
    bool begun_ = false;
};

}  // namespace virelo
