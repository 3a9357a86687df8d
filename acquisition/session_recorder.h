#pragma once

#include <QObject>
#include <string>

#include "acquisition/device_link.h"
#include "common/clock.h"
#include "common/sample_step.h"
#include "recording/block_assembler.h"
#include "recording/channel_wav_files.h"
#include "recording/recording_gap.h"
#include "recording/recording_series.h"
#include "recording/recording_writer.h"

namespace virelo {

// The recorder of a live session, one of the session's sinks: while it
// records, every step's samples go into the block being filled; each
// complete block is told (its channel 1, for the spectrum), then written as
// the next record of the recording and appended to the four optional WAV
// files; the recorder's LED is lit meanwhile. It owns its counters (the
// last record written, the place in the block being filled, the mark flag
// of that block). Widget-free: the window and the command line drive it
// alike.
class SessionRecorder : public QObject, public StepSink {
    Q_OBJECT
  public:
    SessionRecorder(DeviceLink& device, const Clock& clock) : device_(device), clock_(clock) {}

    // Creates the recording at path with its header; an existing file of
    // that name is replaced only with ReplaceExisting (the user confirmed
    // it). The record counter becomes 1.
    Status start(const std::string& path, ReplacePolicy policy, std::string_view commentUtf8,
                 const RecordingSettings& settings, const LocalDateTime& now);
    // Splits the recording into a series of files as it runs (set before
    // start(), whose file is the series' first): at the first record
    // boundary in a new split slot the file is closed whole and the next
    // one begins, with its own header (the same comment and settings, its
    // first sample's time as its start) and WAV files when the first had
    // them. No step is lost or repeated at the switch; a gap across it lies
    // before the new file's first sample.
    void splitInto(std::optional<RecordingSeries> series) { series_ = std::move(series); }
    const std::optional<RecordingSeries>& series() const { return series_; }

    // Creates the four WAV files beside the recording, under the same
    // policy: files of another recording are never replaced.
    Status createWavFiles();
    // Gives up a recording that has not begun: closes it and removes the
    // file, which holds nothing but its header.
    void discard() { writer_.discard(); }
    // Lights the recorder's LED: from now on steps are recorded.
    void begin();
    // The wall clock at the session's tick 0: a step's time counts from it.
    // The header takes it as the recording's start.
    Status setTimeOrigin(const LocalDateTime& origin);
    // Between begin() and stop().
    bool recording() const { return begun_; }

    // A mark was set: the next record written carries the mark flag.
    void flagNextBlock() { blockFlagged_ = true; }
    void clearBlockFlag() { blockFlagged_ = false; }
    bool nextBlockFlagged() const { return blockFlagged_; }

    // While recording: stores the step's samples; a block that completes is
    // written (see above). A failed write, or a recording file that was
    // removed from its folder, comes back as a failure. Not recording:
    // nothing.
    Status takeStep(const SampleStep& step) override;

    // Stops recording and puts the LED out: a block that has all its 512
    // samples is written as the last record, the samples of one that never
    // filled are kept beside the recording (its tail); then the file is
    // closed. A failure to keep them comes back, with the file closed all
    // the same.
    Status stop();
    // The samples the last stop kept beside the recording (0: none).
    int samplesInTail() const { return samplesInTail_; }
    // Writes the final sizes of the WAV files and closes them.
    Status finishWavFiles();

    bool wavFilesOpen() const { return wavFiles_.isOpen(); }
    // What became of the recording and its WAV files where someone deleted
    // or moved them while they were written; empty while all are in place.
    std::vector<std::string> filesMovedAway() const;
    // The last record written: 1 after the header.
    int64_t recordCounter() const { return writer_.recordCounter(); }
    const RecordingRecord& header() const { return writer_.header(); }
    const std::string& path() const { return writer_.path(); }

  signals:
    // A block is complete: its channel 1 samples, before it is written.
    void blockCompleted(const SampleBlock& channel1);
    // The block was written as this record.
    void recordWritten(int64_t record);
    // Ticks with no sample lie between two samples of the recording.
    void gapRecorded(const RecordingGap& gap);
    // A series went on in a new file (the previous one closed whole).
    void fileStarted(const QString& path);

  private:
    Status writeBlock(const RecordingRecord& block, int64_t lastSampleNs);
    Status keepUnfinishedBlock();
    std::optional<RecordingGap> gapBefore(const SampleStep& step, int64_t previousNs) const;
    LocalDateTime timeOf(int64_t stepNs) const;
    Status checkStillInPlace() const;
    Status startNextFile(const SampleStep& step);

    DeviceLink& device_;
    const Clock& clock_;
    BlockAssembler assembler_;
    RecordingWriter writer_;
    ReplacePolicy policy_ = ReplacePolicy::KeepExisting;
    std::string comment_;
    RecordingSettings settings_;
    std::optional<RecordingSeries> series_;
    int64_t fileSlot_ = 0;  // the split slot of the current file's start
    ChannelWavFiles wavFiles_;
    LocalDateTime origin_;
    int64_t lastStepNs_ = 0;
    int samplesInTail_ = 0;
    bool blockFlagged_ = false;
    bool begun_ = false;  // recording, the LED lit
};

}  // namespace virelo
