#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <functional>

#include "annotations/annotation_store.h"
#include "app/elapsed_clock.h"
#include "common/current_recording.h"
#include "common/dialogs.h"
#include "common/run_state.h"
#include "common/wait_window.h"
#include "playback/peak_search.h"
#include "playback/playback_engine.h"

namespace virelo {

// Play and RePlay: choosing a recording (it becomes the current one),
// starting its playback (knob settings, the information text, the start
// time, the spectrum of its last record), what each record read shows, the
// end; the record navigation ("<  Indietro", "Avanti  >", the scroll bar).
// The playback runs while the run state says Playing; Stop and Pause reach
// it through the run state. What it shows goes out through signals; the
// window connects them to its frames.
class PlaybackController : public QObject {
    Q_OBJECT
  public:
    struct Parts {
        RunState& run;
        CurrentRecording& current;
        Dialogs& dialogs;
        AnnotationStore& annotations;
        ElapsedClock& elapsed;
        ScreenPager& pager;
        WaitWindow* wait = nullptr;  // frm_wait, shown by a long search
    };
    explicit PlaybackController(Parts parts, QObject* parent = nullptr);

    // The settings, as numbers.
    void setTimeScale(const TimeScale& scale) { engine_.setTimeScale(scale); }
    void setSpeed(std::optional<double> speed) { engine_.setSpeed(speed); }
    void setZoom(std::optional<double> zoom) { engine_.setZoom(zoom); }
    void setHold(std::function<bool()> hold) { engine_.setHold(std::move(hold)); }

    // "Play": chooses the file, then plays it. "RePlay": the current
    // recording again from its start.
    void play();
    void replay();
    // Plays the recording at path from the screen that begins with record
    // (a moment chosen in the overview).
    void playFrom(const std::string& path, int64_t record);
    // Plays the current recording from its first data record.
    // False when the recording cannot be played (nothing chosen, refused).
    bool playRecording();

    void jumpBack();
    void jumpForward();
    void scrollTo(int record);
    // A mark jump: the next screen begins with record.
    void jumpToRecord(int64_t record);
    // "Cerca >": the next ripple peak beyond level grid cells; nothing when
    // no playback runs.
    void searchPeak(int level);
    bool searching() const { return peakSearch_.running(); }

    // A live session begins: a playback that runs ends without a word, and
    // no recording is open for the jumps.
    void giveWayToLiveSession();
    // The program is ending.
    void abandon();
    bool running() const { return engine_.running(); }
    const PlaybackEngine& engine() const { return engine_; }

  signals:
    // Play shows the channels 3 and 4 window and hides the elapsed time.
    void channelsWindowWanted();
    void elapsedTimeHidden();
    // A playback begins: the scroll bar is enabled, the band graph cleared.
    void starting();
    // The trace area is cleared for the first screen, the right-hand lamps
    // turned white.
    void firstScreen();
    void startTimeShown(const QString& hhmmss);
    void recordCountKnown(int64_t count);
    // A record was read: the next one's number, the time of day it was
    // written.
    void recordShown(int64_t nextRecord, const QString& hhmmss);
    // The record number moved by a jump.
    void recordNumberShown(int64_t record);
    void blockToAnalyse(const SampleBlock& channel1);
    // The knob positions stored for the recording (0 where none are
    // stored); stored tells whether the recording has a row at all.
    void knobSettingsFound(const std::array<int, 4>& knobs, bool stored);
    void markNoteCleared();
    void zoomCorrected();

  private:
    void lookUpKnobSettings();
    void finished(PlaybackEngine::End end);
    // What Stop does at the end of a playback: the elapsed time stops, the
    // database is let go, nothing runs any more.
    void endPlayback();
    void searchEnded(std::optional<int64_t> screenRecord);
    void report(const Status& status);

    Parts parts_;
    PlaybackEngine engine_;
    PeakSearch peakSearch_;
    bool waitShown_ = false;
};

}  // namespace virelo
