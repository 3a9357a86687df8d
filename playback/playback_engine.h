#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "acquisition/device_link.h"
#include "common/program_state.h"
#include "recording/recording_file.h"

namespace virelo {

// What playback shows, when a window shows it.
class PlaybackView {
  public:
    virtual ~PlaybackView() = default;
    // The trace area was cleared for a new screen: draw the grid, turn the
    // screen lamps white.
    virtual void startNewScreen() = 0;
    virtual void drawSampleStep(const SampleFrame& frame) = 0;
    // After a record was read: its number, the scroll bar, its time.
    virtual void showRecordNumber(int64_t nextRecord) = 0;
    virtual void moveScrollBar(int64_t value) = 0;
    virtual void showRecordTime(const std::string& hhmmss) = 0;
    virtual void afterRecordRead() = 0;
    // The spectrum of a record's channel 1, drawn on the band graph.
    virtual void analyseBlock(BlockBytes channel1) = 0;
    // The speed box (units of 2 ms of sleep per step) and the zoom box, as
    // numbers; nothing when they hold none.
    virtual std::optional<double> speed() = 0;
    virtual std::optional<double> zoom() = 0;
    virtual void resetZoomToOne() = 0;
    virtual double samplesPerSecond() = 0;
    virtual double secondsPerScreen() = 0;
};

// The playback loop: steps through a recording record by record, one sample
// of each channel per step, through the same drawing as a live session. It
// runs from the event loop: one step per timer shot, the timer armed for the
// speed's sleep (at speed 0, a short slice of steps per shot). Buttons act
// on it between steps through the program state: Stop, Pause, a jump
// (RecordCounter, BlockPosition, NewScreenRequested or TraceX). Records are
// read one at a time, so memory does not grow with the file.
class PlaybackEngine : public QObject {
    Q_OBJECT
  public:
    enum class End { Finished, Stopped, ReadFailed };

    PlaybackEngine(ProgramState& state, PlaybackView& view);

    // Opens the file and reads its header; RecordCount is set from the file.
    // On failure, the message says why (for the user).
    Status open(const std::string& path);
    void close();
    bool isOpen() const { return file_.isOpen(); }
    const RecordingRecord& header() const { return header_; }
    // Reads record n into out.
    Status readRecord(int64_t n, RecordingRecord& out) const;

    // No step runs while hold says so (a modal dialog is open).
    void setHold(std::function<bool()> hold) { hold_ = std::move(hold); }

    // Runs the loop from the current state (RecordCounter 2, BlockPosition
    // 0, TraceX 0 and so on, set by the caller).
    void run();
    // Ends the loop without a word (a new playback replaces this one).
    void abandon();
    // Runs the next step soon (after Pause was released, or Stop).
    void poke();
    bool running() const { return running_; }
    int64_t steps() const { return steps_; }
    const std::string& failure() const { return failure_; }

  signals:
    void finished(PlaybackEngine::End end);

  private:
    void runSlice();
    // One step; false when the loop has ended.
    bool step();
    void end(End how);
    void armTimer();

    ProgramState& state_;
    PlaybackView& view_;
    RecordingFile file_;
    RecordingRecord header_;
    RecordingRecord buffer_;
    QTimer timer_;
    int64_t steps_ = 0;
    bool running_ = false;
    std::string failure_;
    std::function<bool()> hold_;
};

}  // namespace virelo
