#pragma once

#include <string>

#include "acquisition/device_link.h"
#include "common/clock.h"
#include "common/program_state.h"
#include "recording/channel_wav_files.h"
#include "recording/recording_writer.h"

namespace virelo {

// The recorder of a live session: the recording file, the four optional WAV
// files and the recorder's LED, driven frame by frame. The flags and
// counters it keeps (Recording, RecordWav, RecordCounter, BlockPosition,
// MarkPending) live in the program state. Widget-free: the window and the
// command line drive it alike.
class SessionRecorder {
  public:
    explicit SessionRecorder(DeviceLink& device) : device_(device) {}

    // Creates the recording at path (replacing an existing file) and writes
    // its header. RecordCounter becomes 1 and BlockPosition 0.
    Status start(const std::string& path, std::string_view commentUtf8,
                 const RecordingSettings& settings, const LocalDateTime& now, ProgramState& state);
    // Creates the four WAV files beside the recording; sets RecordWav.
    Status createWavFiles(ProgramState& state);
    // Sets Recording and lights the recorder's LED: from now on frames are
    // written.
    void begin(ProgramState& state);

    // Stores one frame; every 512 frames writes a record (and appends it to
    // the WAV files). A failed write, or a recording file that was removed
    // from its folder, comes back as a failure.
    FrameWriteResult writeFrame(const SampleFrame& frame, ProgramState& state,
                                const LocalDateTime& now);

    // Stops recording: clears Recording, closes the file (the block being
    // filled is not written) and puts the LED out.
    void stop(ProgramState& state);
    // Writes the final sizes of the WAV files and closes them; clears RecordWav.
    Status finishWavFiles(ProgramState& state);

    void setBlockHook(RecordingWriter::BlockHook hook) { writer_.setBlockHook(std::move(hook)); }
    const RecordingRecord& header() const { return writer_.header(); }
    const std::string& path() const { return writer_.path(); }

  private:
    Status checkStillInPlace() const;

    DeviceLink& device_;
    RecordingWriter writer_;
    ChannelWavFiles wavFiles_;
    bool ledLit_ = false;
};

}  // namespace virelo
