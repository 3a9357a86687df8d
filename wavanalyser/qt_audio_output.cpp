/*
 * Plays a range of a file by pushing its bytes into an audio sink from a timer. play checks the
 * format, opens the reader and the sink, sets the state of the run and calls feed; feed then tops
 * up the sink on each tick, and report sends the position on a timer of its own. Both take time
 * from the sink's count of processed sound, since the bytes written run ahead by what is buffered.
 * A stop, a failure while playing and the natural end all go through finish.
 */
#include "wavanalyser/qt_audio_output.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QMediaDevices>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace virelo {
namespace {

// With a tick every 10 ms against about 200 ms of buffered sound, a few late ticks do not leave
// the device dry.
constexpr int kFeedIntervalMs = 10;
constexpr int kBufferMs = 200;

}  // namespace

QtAudioOutput::QtAudioOutput(QObject* parent) : AudioOutput(parent) {
    feedTimer_.setTimerType(Qt::PreciseTimer);
    feedTimer_.setInterval(kFeedIntervalMs);
    connect(&feedTimer_, &QTimer::timeout, this, &QtAudioOutput::feed);
    reportTimer_.setInterval(50);
    connect(&reportTimer_, &QTimer::timeout, this, &QtAudioOutput::report);
}

QtAudioOutput::~QtAudioOutput() {
    feedTimer_.stop();
    reportTimer_.stop();
    if (sink_) {
        // Disconnected first, so that stopping cannot call sinkStateChanged on an object being
        // destroyed.
        sink_->disconnect(this);
        sink_->stop();
    }
}

void QtAudioOutput::dropSink() {
    if (!sink_)
        return;
    sink_->disconnect(this);
    sink_->stop();
    // Deleted from the event loop: the sink's destructor runs pending events,
    // which must not happen inside one of our own handlers.
    sink_.release()->deleteLater();
}

void QtAudioOutput::setUpdateInterval(int ms) {
    // A QTimer at 0 ms fires on every pass of the event loop, hence the floor of 1.
    reportTimer_.setInterval(std::max(ms, 1));
}

QString QtAudioOutput::play(const PlayRequest& request) {
    stop();
    const WavFormat& wav = request.layout.format;
    QAudioFormat format;
    format.setSampleRate(static_cast<int>(std::min<uint32_t>(wav.sampleRate, INT32_MAX)));
    format.setChannelCount(wav.channels);
    format.setSampleFormat(wav.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);

    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return tr("No sound output is available on this computer: the file cannot be played.");
    if (!device.isFormatSupported(format)) {
        return tr("The sound output cannot play %1 samples per second, %2 channel(s), %3 bits.")
            .arg(wav.sampleRate)
            .arg(wav.channels)
            .arg(wav.bitsPerSample);
    }
    if (Status opened = reader_.open(request.path, request.layout, request.frames); !opened.ok())
        return tr("The file cannot be read: %1").arg(QString::fromStdString(opened.message()));

    sink_ = std::make_unique<QAudioSink>(device, format);
    // bytesForDuration takes microseconds: 16-bit stereo at 48000 Hz gives 38400 bytes for 200 ms.
    sink_->setBufferSize(format.bytesForDuration(kBufferMs * 1000));
    connect(sink_.get(), &QAudioSink::stateChanged, this, &QtAudioOutput::sinkStateChanged);
    device_ = sink_->start();
    if (!device_ || sink_->error() != QAudio::NoError) {
        dropSink();
        reader_.close();
        return tr("The sound output could not be opened: the file cannot be played.");
    }
    const int frameBytes = std::max(1, wav.frameBytes());
    buffer_.assign(static_cast<size_t>(std::max(sink_->bufferSize(), qsizetype{4096}) / frameBytes *
                                       frameBytes),
                   0);
    stretchMs_ = static_cast<double>(request.frames.count) * 1000.0 / wav.sampleRate;
    loop_ = request.loop;
    sourceDone_ = false;
    wraps_ = 0;
    paused_ = false;
    // feed returns at once while active_ is false, so this must come before it.
    active_ = true;
    feed();
    feedTimer_.start();
    reportTimer_.start();
    return {};
}

double QtAudioOutput::playedMs() const {
    return sink_ ? static_cast<double>(sink_->processedUSecs()) / 1000.0 : 0.0;
}

void QtAudioOutput::feed() {
    if (!active_ || paused_ || !sink_ || !device_)
        return;
    // Unsigned 8-bit sound rests at 128, signed 16-bit sound at 0.
    const uint8_t silence = sink_->format().sampleFormat() == QAudioFormat::UInt8 ? 0x80 : 0x00;
    qsizetype room = sink_->bytesFree();
    const int frameBytes = std::max(1, reader_.frameBytes());
    room -= room % frameBytes;
    while (room > 0) {
        const int64_t want = std::min<int64_t>(room, static_cast<int64_t>(buffer_.size()));
        int64_t got = 0;
        if (!sourceDone_) {
            const Result<int64_t> read = reader_.read(buffer_.data(), want);
            if (!read.ok()) {
                finish(
                    tr("The file cannot be read: %1").arg(QString::fromStdString(read.message())));
                return;
            }
            got = read.value();
            // A loop goes on from the first frame within the same pass, so no silence is fed
            // between rounds. The test of frames() matters when the file yields nothing: the
            // reader has then cut its count to 0, and rewinding would spin here for ever.
            if (got == 0 && loop_ && reader_.frames() > 0) {
                reader_.rewind();
                continue;
            }
            if (got == 0)
                sourceDone_ = true;
        }
        if (got == 0) {
            // After the stretch: silence, so that the device plays the last
            // frames out instead of waiting for more.
            got = want;
            std::memset(buffer_.data(), silence, static_cast<size_t>(got));
        }
        const qint64 written = device_->write(reinterpret_cast<const char*>(buffer_.data()), got);
        if (written <= 0)
            break;
        room -= written;
    }
    const double played = playedMs();
    if (loop_) {
        if (stretchMs_ > 0) {
            // With a stretch of 2000 ms and 4100 ms played, two rounds are complete. Several
            // rounds passed between ticks give one signal, as wraps_ jumps to the new count.
            const auto wraps = static_cast<int64_t>(std::floor(played / stretchMs_));
            if (wraps > wraps_) {
                wraps_ = wraps;
                emit wrapped();
            }
        }
    } else if (sourceDone_ && played >= stretchMs_) {
        // The last position goes out first, because report does nothing once finish has cleared
        // active_.
        report();
        finish({});
    }
}

void QtAudioOutput::report() {
    if (!active_)
        return;
    double played = playedMs();
    if (loop_ && stretchMs_ > 0) {
        played = std::fmod(played, stretchMs_);
    } else {
        // The count includes the silence fed after the end, so it can pass the stretch's length.
        played = std::min(played, stretchMs_);
    }
    emit positionChanged(played);
}

void QtAudioOutput::pauseOrResume() {
    if (!active_ || !sink_)
        return;
    if (paused_) {
        paused_ = false;
        sink_->resume();
        feedTimer_.start();
        reportTimer_.start();
    } else {
        paused_ = true;
        feedTimer_.stop();
        reportTimer_.stop();
        sink_->suspend();
    }
}

void QtAudioOutput::sinkStateChanged(QAudio::State state) {
    if (!active_ || !sink_)
        return;
    // Running dry makes the sink idle, not stopped, and does not end the run.
    if (state == QAudio::StoppedState && sink_->error() != QAudio::NoError)
        finish(tr("The sound output stopped with an error: the file cannot be played further."));
}

void QtAudioOutput::stop() {
    if (active_)
        finish({});
}

void QtAudioOutput::finish(const QString& failure) {
    // Cleared before anything is emitted, so a handler that calls stop finds nothing to do. A
    // failure sends failed and then finished.
    active_ = false;
    feedTimer_.stop();
    reportTimer_.stop();
    dropSink();
    reader_.close();
    if (!failure.isEmpty())
        emit failed(failure);
    emit finished();
}

std::unique_ptr<AudioOutput> MakeQtAudioOutput() {
    return std::make_unique<QtAudioOutput>();
}

}  // namespace virelo
