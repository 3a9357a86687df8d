#include "acquisition/live_session.h"

namespace virelo {

LiveSession::LiveSession(RunState& run, DeviceLink& device, const Clock& clock, TickTimer* timer,
                         size_t readerCapacity)
    : run_(run),
      clock_(clock),
      reader_(std::make_unique<SampleReader>(device, timer, readerCapacity)) {
    pump_.setSingleShot(true);
    connect(&pump_, &QTimer::timeout, this, &LiveSession::runPasses);
    silenceWatch_.setInterval(250);
    connect(&silenceWatch_, &QTimer::timeout, this, &LiveSession::watchSilence);
    connect(&run_, &RunState::changed, this, &LiveSession::followRunState);
    notifier_ = std::make_unique<QSocketNotifier>(reader_->notifyFd(), QSocketNotifier::Read);
    notifier_->setEnabled(false);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        reader_->clearNotification();
        if (running_ && !pump_.isActive())
            pump_.start(0);
    });
}

LiveSession::~LiveSession() {
    reader_->stop();
}

uint64_t LiveSession::framesLost() const {
    return reader_->dropped();
}

void LiveSession::begin() {
    tickPeriodMs_ = std::max(1, TickPeriodMs(samplesPerSecond_ > 0 ? samplesPerSecond_ : 100));
    currentFrame_ = {};
    startMs_ = clock_.nowMs();
    passes_ = 0;
    batches_ = 0;
    lastTick_ = 0;
    running_ = true;
    reader_->start(int64_t{tickPeriodMs_} * 1000000, reader_->timer().nowNs());
    notifier_->setEnabled(true);
    silenceShown_ = false;
    silenceWatch_.start();
}

// While a read waits for a silent recorder, the window is told how long.
void LiveSession::watchSilence() {
    int64_t since = reader_->silentSinceNs();
    if (since == 0)
        return;
    int64_t silentNs = reader_->timer().nowNs() - since;
    if (silentNs >= kSilenceNoticeNs) {
        silenceShown_ = true;
        emit recorderSilent(silentNs / 1'000'000);
    }
}

void LiveSession::followRunState() {
    if (!running_)
        return;
    if (run_.stopRequested()) {
        finish(End::Stopped);
    } else if (!run_.paused() && !pump_.isActive()) {
        pump_.start(0);
    }
}

// Every waiting frame, one pass each, in order; back to the event loop when
// none waits (or after a slice, when many do). Other controls act between
// batches; a pass that opens a dialog holds the rest.
void LiveSession::runPasses() {
    ++batches_;
    QElapsedTimer slice;
    slice.start();
    while (running_) {
        if (run_.stopRequested()) {
            finish(End::Stopped);
            return;
        }
        if (run_.paused() || (hold_ && hold_())) {
            awaitFrames();
            return;  // the next batch, or the end of the pause, looks again
        }
        TickFrame frame;
        if (!reader_->pop(frame)) {
            if (reader_->ended()) {
                emit recorderGone(QString::fromUtf8(DeviceProblemText(reader_->endOutcome())));
                finish(End::RecorderGone);
                return;
            }
            if (awaitFrames())
                continue;  // a frame came meanwhile
            return;
        }
        pass(frame);
        if (slice.elapsed() >= kSliceMs) {
            pump_.start(0);  // the rest after the pending events
            return;
        }
    }
}

// Frames that come faster than a batch apart are looked for once per batch,
// on a timer: no wake-up of the window per frame, and none of the reader
// thread's signals. Slower frames each wake the loop as they come. True when
// a frame came while the wake-up was being armed (it may be taken at once).
bool LiveSession::awaitFrames() {
    if (tickPeriodMs_ < kBatchMs) {
        pump_.start(kBatchMs);
        return false;
    }
    return reader_->wakeOnNextFrame();
}

void LiveSession::pass(const TickFrame& frame) {
    ++passes_;
    int64_t missing = frame.tick - lastTick_ - 1;
    if (frame.silentNs > 0 && (missing > 0 || silenceShown_)) {
        silenceShown_ = false;
        emit recorderAnswered(frame.silentNs / 1'000'000, missing);
    } else if (missing > 0) {
        emit framesMissed(missing);
    }
    lastTick_ = frame.tick;
    lastLateNs_ = frame.lateNs;
    currentFrame_ = frame.frame;
    const SampleStep step{currentFrame_, recorder_ != nullptr ? recorder_->recordCounter() : 0};
    for (StepSink* sink : sinks_) {
        if (Status taken = sink->takeStep(step); !taken.ok()) {
            emit recordingFailed(QString::fromStdString(taken.message()));
            finish(End::WriteFailed);
            return;
        }
    }
    emit frameDrawn();
    checkLimit();
}

void LiveSession::checkLimit() {
    if (running_ && limitMs_ > 0 && clock_.nowMs() >= startMs_ + limitMs_) {
        finish(End::LimitReached);
    }
}

void LiveSession::finish(End end) {
    if (!running_)
        return;
    running_ = false;
    pump_.stop();
    silenceWatch_.stop();
    notifier_->setEnabled(false);
    reader_->stop();
    emit finished(end);
}

}  // namespace virelo
