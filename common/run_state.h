#pragma once

#include <QObject>

namespace virelo {

// What the program runs: nothing, a live session (recording or not) or a
// playback; whether the running loop is held; whether Stop was asked. One
// object owned by the main window; the loops, the controllers and the
// window follow `changed` instead of reading shared flags, and change it
// only through the requests below.
class RunState : public QObject {
    Q_OBJECT
  public:
    enum class Activity { Idle, Live, Playing };

    explicit RunState(QObject* parent = nullptr) : QObject(parent) {}

    Activity activity() const { return activity_; }
    bool idle() const { return activity_ == Activity::Idle; }
    bool live() const { return activity_ == Activity::Live; }
    bool playing() const { return activity_ == Activity::Playing; }
    // A live session writes a recording.
    bool recording() const { return recording_; }
    // The running loop is held (Pause, a mark's comment, the peak search).
    bool paused() const { return paused_; }
    // Stop was asked and the running loop has not ended yet.
    bool stopRequested() const { return stopRequested_; }

    // A live session or a playback begins, not paused, no Stop asked. A
    // playback that begins while another plays replaces it.
    void beginLive();
    void beginPlayback();
    // The live session starts or stops writing its recording.
    void setRecording(bool on);
    void setPaused(bool paused);
    void togglePause() { setPaused(!paused_); }
    // Stop: a pause is released and the running loop is asked to end (it
    // ends at its next pass and then calls becomeIdle()).
    void requestStop();
    // The loop has ended: nothing runs, nothing is held.
    void becomeIdle();

  signals:
    void changed();

  private:
    // Applies a new state; changed() only when something differs.
    void set(Activity activity, bool recording, bool paused, bool stopRequested);

    Activity activity_ = Activity::Idle;
    bool recording_ = false;
    bool paused_ = false;
    bool stopRequested_ = false;
};

}  // namespace virelo
