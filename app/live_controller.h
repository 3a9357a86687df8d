#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "acquisition/drift_watch.h"
#include "acquisition/recording_run.h"
#include "annotations/annotation_store.h"
#include "app/elapsed_clock.h"
#include "common/current_recording.h"
#include "common/dialogs.h"
#include "common/run_state.h"
#include "recording/recording_path.h"
#include "traces/screen_pager.h"

namespace virelo {

// The settings a live session takes from the main window's hidden panel,
// with their start values.
struct SessionSettings {
    double samplesPerSecond = 100;
    bool limitOn = false;  // chkDurata
    double limitMinutes = 0;
    bool fourier = true;  // ckFourier: the spectrum of every recorded block
};

// Start and Stop of a live session: the recorder's dialogs (the question,
// the file, the comment, the WAV files), the time labels and the recording
// lamp. The session runs while the run state says Live; Stop reaches it
// through the run state, and its end (Stop, the limit, a failed write, a
// recorder gone) closes the recording and is told once by stopped(). What it
// shows goes out through signals; the window connects them to its frames.
class LiveController : public QObject {
    Q_OBJECT
  public:
    struct Parts {
        RunState& run;
        CurrentRecording& current;
        Dialogs& dialogs;
        DeviceLink& device;
        AnnotationStore& annotations;
        ElapsedClock& elapsed;
        ScreenPager& pager;
        const Clock& clock;
        TickTimer* tickTimer = nullptr;  // null: the system's monotonic clock
    };
    explicit LiveController(Parts parts, QObject* parent = nullptr);
    ~LiveController() override;

    void setSessionSettings(const SessionSettings& settings) { settings_ = settings; }
    const SessionSettings& sessionSettings() const { return settings_; }
    void setSecondsPerScreen(double seconds);
    // The next recordings are split into a series of files every so many
    // seconds; nothing: one file each.
    void setSplitSeconds(std::optional<int64_t> seconds) { splitSeconds_ = seconds; }
    // No pass runs while hold says so (a modal dialog is open).
    void setHold(std::function<bool()> hold) { hold_ = std::move(hold); }

    // Start: asks whether to record, prepares the recording and runs the
    // session until Stop, the session limit or a failed write ends it.
    void start();
    // The program is ending: the session ends at once and its recording is
    // completed, without waiting for the event loop.
    void endForExit();
    // Once a second: the session ends when its limit has been reached; a
    // recording whose disk will soon be full is warned of, and stopped
    // whole below the margin.
    void checkLimit();

    // A mark was set: the next record the recorder writes carries the mark
    // flag; without a recording, the first record of the next one does.
    void flagNextBlock();
    // The start values: no mark flag is pending.
    void clearBlockFlag();

    bool sessionRunning() const;
    // The session of the latest Start (null before the first).
    LiveSession* session() { return run_ ? &run_->session() : nullptr; }

  signals:
    // Before the loop begins: the window gets ready for a live session.
    void starting();
    // The loop is about to begin: the trace area is cleared.
    void sessionBegins();
    void recordingLampChanged(bool on);
    void startTimeShown(const QString& hhmmss);
    void tickTimeShown(const QString& hhmmss);
    void recordWritten(int64_t record);
    // The block of 512 channel 1 samples just recorded.
    void blockRecorded(const SampleBlock& channel1);
    // The channels 3 and 4 window comes up with every session.
    void channelsWindowWanted();
    // The session (or a Start that did not get as far) has ended: its
    // recording is closed, the window is idle again. Once per Start.
    void stopped();
    // A note on the recorder that does not block the window: shown while the
    // recorder is silent, and when it answers again; empty clears it.
    void recorderNotice(const QString& text);

  private:
    bool startRecording();
    void stopRecording();
    void finishWavFiles();
    // What ends a session, or a Start that gave up: the recording closed,
    // the WAV files completed, nothing running, stopped().
    void finish();
    // Where the recording goes: the chosen file (or a dated name), or the
    // first file of a series named by it. Empty when the user is told why
    // not.
    std::optional<RecordingPathChoice> chooseRecordingPath();
    void checkDiskRoom();
    void summarise(const std::string& path);
    void report(const Status& status, BoxIcon icon);
    QString timeOfDayText() const;
    TimeScale timeScale() const;

    Parts parts_;
    SessionSettings settings_;
    double secondsPerScreen_ = 20;
    // A mark set while nothing was recorded: the next recording's first
    // record carries the flag.
    bool blockFlagPending_ = false;
    std::function<bool()> hold_;
    std::unique_ptr<RecordingRun> run_;
    std::unique_ptr<DriftWatch> drift_;
    std::optional<int64_t> splitSeconds_;
    int64_t limitChecks_ = 0;
    bool roomLowTold_ = false;
    bool recordingFailureTold_ = false;  // the session's write failure was told
};

}  // namespace virelo
