#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "wavanalyser/view_selection.h"
#include "wavanalyser/wav_layout.h"

namespace virelo {

// A stretch of a WAV file to play: the file, where its samples are, and
// the frames to play.
struct PlayRequest {
    std::string path;
    WavLayout layout;
    FrameRange frames;
    bool loop = false;  // start again at the end, without a gap, until stopped
};

// The viewer's player: plays one stretch at a time, reports its position
// at a set interval and tells when the stretch has ended.
class AudioOutput : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // Starts playing. On failure returns what to tell the user (no sound
    // device, a format the device refuses, a file that cannot be read) and
    // nothing plays; on success returns an empty text.
    virtual QString play(const PlayRequest& request) = 0;
    // Pauses a playing stretch, resumes a paused one.
    virtual void pauseOrResume() = 0;
    // Ends the stretch; finished() follows when one was playing.
    virtual void stop() = 0;
    virtual void setUpdateInterval(int ms) = 0;

  signals:
    // Milliseconds played of the stretch, every interval while playing.
    void positionChanged(double ms);
    // A looping stretch has started again from its beginning.
    void wrapped();
    // The stretch has played to its end, was stopped, or failed.
    void finished();
    // Playing broke off; finished() follows.
    void failed(const QString& message);
};

using AudioOutputFactory = std::function<std::unique_ptr<AudioOutput>()>;

}  // namespace virelo
