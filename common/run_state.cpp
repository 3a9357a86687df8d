/*
 * Turns each request into a complete new state and passes it to one setter, which signals only
 * real changes. The fields are all assigned before the signal, so a slot reads a consistent state.
 */
#include "common/run_state.h"

namespace virelo {

void RunState::beginLive() {
    set(Activity::Live, false, false, false);
}

void RunState::beginPlayback() {
    set(Activity::Playing, false, false, false);
}

// Recording holds only in a live session: asked for while idle or playing, it stays false.
void RunState::setRecording(bool on) {
    set(activity_, on && activity_ == Activity::Live, paused_, stopRequested_);
}

void RunState::setPaused(bool paused) {
    set(activity_, recording_, paused, stopRequested_);
}

void RunState::requestStop() {
    set(activity_, recording_, false, activity_ != Activity::Idle);
}

void RunState::becomeIdle() {
    set(Activity::Idle, false, false, false);
}

void RunState::set(Activity activity, bool recording, bool paused, bool stopRequested) {
    if (activity == activity_ && recording == recording_ && paused == paused_ &&
        stopRequested == stopRequested_)
        return;
    activity_ = activity;
    recording_ = recording;
    paused_ = paused;
    stopRequested_ = stopRequested;
    emit changed();
}

}  // namespace virelo
