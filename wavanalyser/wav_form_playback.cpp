// The viewer's playback: the selection played once or in a loop, the line
// that follows the position, pause and stop.

#include <QFile>
#include <cmath>

#include "wavanalyser/wav_form.h"
#include "wavanalyser/waveform_drawing.h"

namespace virelo {

// Plays the selection; false (and nothing plays) when it holds no frame or
// the player refuses (the user has been told why).
bool WavForm::startPlaying(PlayState state) {
    const Selection& selection = selection_.selection();
    const FrameRange range =
        PlayFrames(selection.startMs, selection.endMs, layout_.format.sampleRate, layout_.frames);
    if (range.count <= 0)
        return false;
    const ViewRange& view = selection_.view();
    player_->setUpdateInterval(50);
    const QString error = player_->play(
        {QFile::encodeName(path_).toStdString(), layout_, range, state == PlayState::PlayingLoop});
    if (!error.isEmpty()) {
        dialogs_.inform(error, BoxIcon::Exclamation);
        return false;
    }
    twipsPerMs_ = kWavePictureWidth / (view.seconds * 1000);
    playStartMs_ = static_cast<double>(selection.startMs);
    const Strip& strip = selection_.strip();
    // A short play shows no line; inside a wide selection the line is drawn
    // in the highlight's colours.
    playLineShown_ = selection.totalMs() > 500;
    playLineInHighlight_ = strip.shown && strip.width > 100;
    playState_ = state;
    play_->setEnabled(false);
    playLoop_->setEnabled(false);
    showPlayLine(playStartMs_ - static_cast<double>(view.startMs));
    return true;
}

void WavForm::showPlayLine(double msIntoView) {
    const double x = std::floor(msIntoView * twipsPerMs_);
    for (size_t c = 0; c < views_.size(); ++c) {
        const bool shown =
            playState_ != PlayState::Stopped && playLineShown_ && (c == 0 || stereo());
        views_[c]->showPlayLine(shown ? std::optional<double>(x) : std::nullopt,
                                playLineInHighlight_);
    }
}

void WavForm::playClicked() {
    if (fileLoaded_)
        startPlaying(PlayState::Playing);
    focusWave();
}

void WavForm::playLoopClicked() {
    if (fileLoaded_)
        startPlaying(PlayState::PlayingLoop);
    focusWave();
}

void WavForm::pauseClicked() {
    if (fileLoaded_ && playState_ != PlayState::Stopped)
        player_->pauseOrResume();
    focusWave();
}

void WavForm::stopClicked() {
    if (fileLoaded_) {
        player_->stop();
        play_->setEnabled(true);
        playLoop_->setEnabled(true);
    }
    focusWave();
}

void WavForm::positionChanged(double ms) {
    if (playState_ != PlayState::Stopped)
        showPlayLine(playStartMs_ + ms - static_cast<double>(selection_.view().startMs));
}

void WavForm::loopWrapped() {
    if (playState_ != PlayState::Stopped)
        showPlayLine(playStartMs_ - static_cast<double>(selection_.view().startMs));
}

void WavForm::playFailed(const QString& message) {
    dialogs_.inform(message, BoxIcon::Exclamation);
}

void WavForm::playEnded() {
    playState_ = PlayState::Stopped;
    play_->setEnabled(true);
    playLoop_->setEnabled(true);
    for (WaveformView* view : views_)
        view->showPlayLine(std::nullopt, false);
}

}  // namespace virelo
