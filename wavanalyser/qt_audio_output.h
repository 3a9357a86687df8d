#pragma once

#include <QAudioSink>
#include <QIODevice>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <vector>

#include "wavanalyser/audio_output.h"
#include "wavanalyser/pcm_range_reader.h"

namespace virelo {

// The real player: a QAudioSink on the default output device, fed with the
// stretch's sample bytes read from the file as it plays. The stretch is
// exact to the frame: after its last frame the sink is fed silence until the
// device reports the last frame played, then it stops. The position comes
// from the device's own count of what it has played (processedUSecs).
class QtAudioOutput final : public AudioOutput {
    Q_OBJECT
  public:
    explicit QtAudioOutput(QObject* parent = nullptr);
    ~QtAudioOutput() override;

    QString play(const PlayRequest& request) override;
    void pauseOrResume() override;
    void stop() override;
    void setUpdateInterval(int ms) override;

  private:
    void feed();
    void report();
    void sinkStateChanged(QAudio::State state);
    void finish(const QString& failure);
    void dropSink();
    double playedMs() const;

    std::unique_ptr<QAudioSink> sink_;
    QPointer<QIODevice> device_;
    PcmRangeReader reader_;
    QTimer feedTimer_;
    QTimer reportTimer_;
    std::vector<uint8_t> buffer_;
    double stretchMs_ = 0;
    bool loop_ = false;
    bool sourceDone_ = false;
    int64_t wraps_ = 0;
    bool paused_ = false;
    bool active_ = false;
};

// Makes the real player.
std::unique_ptr<AudioOutput> MakeQtAudioOutput();

}  // namespace virelo
