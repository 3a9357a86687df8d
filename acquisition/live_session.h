#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <memory>

#include "acquisition/sample_reader.h"
#include "acquisition/session_recorder.h"
#include "common/clock.h"
#include "common/program_state.h"

namespace virelo {

// What a live session shows, when a window shows it.
class LiveSessionView {
  public:
    virtual ~LiveSessionView() = default;
    // The trace area was cleared for a new screen: draw the grid, turn the
    // screen lamps white.
    virtual void startNewScreen() = 0;
    virtual void drawSampleStep(const SampleFrame& frame) = 0;
    // Shows the time of the tick just drawn.
    virtual void showTickTime() = 0;
    virtual void showRecordWritten(int64_t record) = 0;
};

// The sampling loop of a live session. A reader thread reads a frame at
// every tick; the loop runs one pass per frame on the thread that owns it,
// returning to the event loop between passes: screen wrap, the horizontal
// step recomputed from the settings, the drawing, the time, the recorder. A
// pause holds the passes (frames wait), never the reads. No pass runs while
// the hold test says so (a modal dialog is open).
class LiveSession : public QObject {
    Q_OBJECT
  public:
    enum class End { Stopped, LimitReached, WriteFailed };

    LiveSession(ProgramState& state, DeviceLink& device, const Clock& clock,
                TickTimer* timer = nullptr, size_t readerCapacity = SampleReader::kCapacity);
    ~LiveSession() override;

    void setView(LiveSessionView* view) { view_ = view; }
    void setRecorder(SessionRecorder* recorder) { recorder_ = recorder; }
    void setHold(std::function<bool()> hold) { hold_ = std::move(hold); }
    // The session ends by itself this long after its start (0: never).
    void setLimitMs(int64_t limitMs) { limitMs_ = limitMs; }

    // Starts the session: the horizontal step and the tick period from the
    // settings, a first frame, the drawing position at the left edge, then
    // the reads. StopRequested must be clear.
    void begin();
    // Runs the next pass soon (after a change of StopRequested or Paused).
    void poke();
    // Ends the loop now, without waiting for a pass (the program is ending).
    void stopNow() { finish(End::Stopped); }
    // Ends the loop when its length limit has been reached; for the
    // once-a-second timer, which runs while passes are held.
    void checkLimit();
    bool running() const { return running_; }

    int tickPeriodMs() const { return tickPeriodMs_; }
    int64_t startMs() const { return startMs_; }
    const SampleFrame& currentFrame() const { return currentFrame_; }
    int64_t passes() const { return passes_; }
    int64_t lastTick() const { return lastTick_; }
    // How late after its deadline the frame of the latest pass was read.
    int64_t lastLateNs() const { return lastLateNs_; }
    uint64_t framesLost() const;
    SampleReader& reader() { return *reader_; }

  signals:
    // The loop has ended; the reader thread has been joined.
    void finished(LiveSession::End end);
    // A frame could not be recorded; the loop ends after it.
    void recordingFailed(const QString& message);
    // Frames read while the passes were held did not fit in the waiting
    // room and are lost: the traces and the recording jump over them.
    void framesMissed(int64_t count);

  private:
    void runPasses();
    void pass(const TickFrame& frame);
    void finish(End end);
    double samplesPerSecond() const;
    double secondsPerScreen() const;

    ProgramState& state_;
    DeviceLink& device_;
    const Clock& clock_;
    std::unique_ptr<SampleReader> reader_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer pump_;
    LiveSessionView* view_ = nullptr;
    SessionRecorder* recorder_ = nullptr;
    std::function<bool()> hold_;
    SampleFrame currentFrame_{};
    int64_t limitMs_ = 0;
    int64_t startMs_ = 0;
    int tickPeriodMs_ = 10;
    int64_t passes_ = 0;
    int64_t lastTick_ = 0;
    int64_t lastLateNs_ = 0;
    bool running_ = false;
};

}  // namespace virelo
