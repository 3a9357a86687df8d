#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "acquisition/sample_reader.h"
#include "acquisition/session_recorder.h"
#include "common/clock.h"
#include "common/run_state.h"
#include "common/sample_step.h"

namespace virelo {

// The sampling loop of a live session. A reader thread reads a frame at
// every tick; the loop runs one pass per frame on the thread that owns it,
// returning to the event loop between passes: it hands the frame, labelled
// with the record a mark on it belongs to and its time, to the recorder at
// once, and to each of its display sinks (the screen pager and its drawing)
// in turn. It follows the run state: a pause holds the display, never the
// reads nor the recorder; the steps it holds wait in a backlog the display
// catches up with when the pause ends. The display is held too while the
// hold test says so (a modal dialog is open). Stop ends the loop at once.
class LiveSession : public QObject {
    Q_OBJECT
  public:
    enum class End { Stopped, LimitReached, WriteFailed, RecorderGone };

    // Frames that come faster than this apart are taken in batches, one
    // batch per screen refresh.
    static constexpr int kBatchMs = 16;
    // The longest run of passes before the event loop gets a turn.
    static constexpr int kSliceMs = 8;
    // A read that has waited this long for a silent recorder is shown.
    static constexpr int64_t kSilenceNoticeNs = 1'000'000'000;

    LiveSession(RunState& run, DeviceLink& device, const Clock& clock, TickTimer* timer = nullptr,
                size_t readerCapacity = SampleReader::kCapacity);
    ~LiveSession() override;

    // The display steps waiting at most, beyond which the oldest are left
    // undrawn (17 minutes at 1,000 a second; the recorder has them all).
    static constexpr size_t kDisplayBacklogCapacity = size_t{1} << 20;

    // A display sink: takes every step, in the order added, unless a pause
    // holds it.
    void addSink(StepSink* sink) { sinks_.push_back(sink); }
    // The recorder takes every step as it is read, pause or not; each step
    // is labelled with its last record written.
    void setRecorder(SessionRecorder* recorder) { recorder_ = recorder; }
    void setHold(std::function<bool()> hold) { hold_ = std::move(hold); }
    // The session ends by itself this long after its start (0: never).
    void setLimitMs(int64_t limitMs) { limitMs_ = limitMs; }
    // The tick period, taken at begin().
    void setSamplesPerSecond(double rate) { samplesPerSecond_ = rate; }

    // Starts the reads and the passes.
    void begin();
    // Ends the loop now, without waiting for a pass (the program is ending).
    void stopNow() { finish(End::Stopped); }
    // Ends the loop when its length limit has been reached; for the
    // once-a-second timer, which runs while passes are held.
    void checkLimit();
    bool running() const { return running_; }

    const TickSchedule& schedule() const { return schedule_; }
    int64_t startMs() const { return startMs_; }
    // The wall clock at begin(): the time of tick 0.
    const LocalDateTime& startLocal() const { return startLocal_; }
    const SampleFrame& currentFrame() const { return currentFrame_; }
    int64_t passes() const { return passes_; }
    // How many times the loop has looked for waiting frames.
    int64_t batches() const { return batches_; }
    int64_t lastTick() const { return lastTick_; }
    // How late after its deadline the frame of the latest pass was read.
    int64_t lastLateNs() const { return lastLateNs_; }
    uint64_t framesLost() const;
    // Steps the display has still to draw, and those it left undrawn.
    size_t displayBacklog() const { return backlog_.size(); }
    int64_t displayStepsSkipped() const { return displaySkipped_; }
    SampleReader& reader() { return *reader_; }

  signals:
    // A frame was drawn (the window shows the time of day of the tick).
    void frameDrawn();
    // The loop has ended; the reader thread has been joined.
    void finished(LiveSession::End end);
    // A sink could not take a frame (it could not be recorded); the loop
    // ends after it.
    void recordingFailed(const QString& message);
    // Frames read while the loop could not take them (the program was held
    // up) did not fit in the waiting room and are lost: the traces and the
    // recording jump over them.
    void framesMissed(int64_t count);
    // A read has waited this long for a silent recorder (repeated while the
    // silence lasts, from a second on).
    void recorderSilent(int64_t silentMs);
    // The recorder answered again after a silence: how long it was silent
    // and how many samples are missing (never made up).
    void recorderAnswered(int64_t silentMs, int64_t missingSamples);
    // The recorder's source delivers fewer samples a second than the
    // session reads (a slow serial board): between two of its samples the
    // reads repeat the last. Told once, and again after it caught up.
    void sourceSlowerThanReads(double sourcePerSecond);
    // The recorder is gone (its server died, or no server serves it): the
    // loop ends after this, as after a failed write.
    void recorderGone(const QString& message);

  private:
    // Stop ends the loop; the end of a pause lets the passes run.
    void followRunState();
    void runPasses();
    bool awaitFrames();
    bool displayHeld() const;
    // False when the loop has ended.
    bool pass(const TickFrame& frame, bool displayHeld);
    bool show(const SampleStep& step);
    void watchSourceRate(const SampleFrame& frame);
    void watchSilence();
    void finish(End end);

    RunState& run_;
    const Clock& clock_;
    std::unique_ptr<SampleReader> reader_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer pump_;
    QTimer silenceWatch_;
    bool silenceShown_ = false;
    bool slowSourceShown_ = false;
    std::vector<StepSink*> sinks_;
    SessionRecorder* recorder_ = nullptr;
    std::deque<SampleStep> backlog_;
    int64_t displaySkipped_ = 0;
    bool inPasses_ = false;
    std::function<bool()> hold_;
    double samplesPerSecond_ = 100;
    SampleFrame currentFrame_{};
    int64_t limitMs_ = 0;
    int64_t startMs_ = 0;
    LocalDateTime startLocal_;
    TickSchedule schedule_;
    int64_t passes_ = 0;
    int64_t batches_ = 0;
    int64_t lastTick_ = 0;
    int64_t lastLateNs_ = 0;
    bool running_ = false;
};

}  // namespace virelo
