#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/run_state.h"
#include "recording/recording_file.h"
#include "recording/recording_gap.h"
#include "recording/recording_tail.h"
#include "traces/screen_pager.h"

namespace virelo {

// Where playback stands in its recording.
struct PlaybackPosition {
    int64_t recordCounter = 1;  // the next record to read (1 is the header)
    int64_t recordCount = 0;    // records in the file, the header included
    // The last sample taken from the record buffer, 1..512; 0 when a record
    // must be read first, 512 when the buffer is used up.
    int blockPosition = 0;
};

// The playback loop: steps through a recording record by record, one sample
// of each channel per step, handing each step to the screen pager as a live
// session does. It runs from the event loop: one step per timer shot, the
// timer armed for the speed's sleep (at speed 0, a short slice of steps per
// shot). Buttons act on it between steps: Stop and Pause through the run
// state it follows, a jump through jumpTo(), the settings through their
// setters. Records are read one at a time, so memory does not grow with the
// file.
class PlaybackEngine : public QObject {
    Q_OBJECT
  public:
    enum class End { Finished, Stopped, ReadFailed };

    PlaybackEngine(RunState& run, ScreenPager& pager);
    // No step runs while hold says so (a modal dialog is open).
    void setHold(std::function<bool()> hold) { hold_ = std::move(hold); }

    // The settings, read at every step: the time scale (the horizontal
    // step), the speed (units of 2 ms of sleep per step; none or 0: no
    // sleep) and the zoom (samples advanced per step; none or below 1 is
    // taken as 1, and zoomCorrected() tells).
    void setTimeScale(const TimeScale& scale) {
        scale_ = scale;
        xStep_ = scale.xStep();
    }
    void setSpeed(std::optional<double> speed) { speed_ = speed; }
    void setZoom(std::optional<double> zoom) { zoom_ = zoom; }

    // Opens the file and reads its header; the record count is set from the
    // file. The recording's tail (the samples of its unfinished last block,
    // kept beside it) is played after its last record. On failure, the
    // message says why (for the user).
    Status open(const std::string& path);
    void close();
    // The gaps of the open recording: a step that passes one breaks the
    // traces there.
    void setGaps(const std::vector<RecordingGap>& gaps);
    bool isOpen() const { return file_.isOpen(); }
    const RecordingRecord& header() const { return header_; }
    // Reads record n into out.
    Status readRecord(int64_t n, RecordingRecord& out) const;

    const PlaybackPosition& position() const { return position_; }
    // The next step starts a new screen that begins with this record.
    void jumpTo(int64_t record);
    // Passes over every record left: the next step ends the playback.
    void runOut();
    // Forgets the open recording's length (a live session has begun).
    void forgetRecordCount() { position_.recordCount = 0; }

    // Runs the loop from the first data record at the left edge.
    void run();
    // Ends the loop without a word (a new playback replaces this one).
    void abandon();
    bool running() const { return running_; }
    int64_t steps() const { return steps_; }
    const std::string& failure() const { return failure_; }

  signals:
    // A record was read; nextRecord is the record after it, time the time
    // of day it was written (hh:mm:ss).
    void recordRead(int64_t nextRecord, const std::string& time);
    // The channel 1 samples of a record read after its predecessor was drawn
    // to its end (not of a screen's first record).
    void recordFollowed(const SampleBlock& channel1);
    // A zoom below 1, or none, was taken as 1.
    void zoomCorrected();
    void finished(PlaybackEngine::End end);

  private:
    // The next step runs soon after a pause ends, and at once after Stop,
    // whatever sleep between steps was under way.
    void followRunState();
    void runSlice();
    // One step; false when the loop has ended.
    bool step();
    bool sleepsBetweenSteps() const;
    void end(End how);
    void armTimer();
    int64_t missingIn(int64_t record, int afterPosition, int upToPosition) const;

    RunState& run_;
    ScreenPager& pager_;
    TimeScale scale_;
    int xStep_ = TimeScale{}.xStep();
    std::optional<double> speed_ = 4;
    std::optional<double> zoom_ = 1;
    PlaybackPosition position_;
    RecordingFile file_;
    RecordingRecord header_;
    RecordingRecord buffer_;
    int bufferLength_ = kBlockLength;  // the samples in buffer_: fewer in the tail
    std::optional<RecordingTail> tail_;
    std::map<std::pair<int64_t, int>, int64_t> gaps_;  // (record, position): missing samples
    QTimer timer_;
    int64_t steps_ = 0;
    bool running_ = false;
    std::string failure_;
    std::function<bool()> hold_;
};

}  // namespace virelo
