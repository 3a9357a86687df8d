#include "acquisition/live_session.h"

#include <algorithm>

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
    currentFrame_ = {};
    startMs_ = clock_.nowMs();
    startLocal_ = clock_.localNow();
    passes_ = 0;
    batches_ = 0;
    lastTick_ = 0;
    backlog_.clear();
    displaySkipped_ = 0;
    slowSourceShown_ = false;
    running_ = true;
    schedule_ =
        TickSchedule{reader_->timer().nowNs(), samplesPerSecond_ > 0 ? samplesPerSecond_ : 100};
    reader_->start(schedule_);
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

bool LiveSession::displayHeld() const {
    return run_.paused() || (hold_ && hold_());
}

// Every waiting frame, one pass each, in order, then the display's backlog
// when nothing holds it; back to the event loop when no frame waits (or
// after a slice, when many do). Other controls act between batches. A pass
// whose news opens a dialog holds the passes until it closes.
void LiveSession::runPasses() {
    if (inPasses_)
        return;
    inPasses_ = true;
    ++batches_;
    QElapsedTimer slice;
    slice.start();
    while (running_) {
        if (run_.stopRequested()) {
            finish(End::Stopped);
            break;
        }
        const bool held = displayHeld();
        if (!held && !backlog_.empty()) {
            SampleStep step = backlog_.front();
            backlog_.pop_front();
            if (!show(step))
                break;
        } else {
            TickFrame frame;
            if (!reader_->pop(frame)) {
                if (reader_->ended()) {
                    emit recorderGone(QString::fromUtf8(DeviceProblemText(reader_->endOutcome())));
                    finish(End::RecorderGone);
                    break;
                }
                if (awaitFrames())
                    continue;  // a frame came meanwhile
                break;
            }
            if (!pass(frame, held))
                break;
        }
        if (slice.elapsed() >= kSliceMs) {
            pump_.start(0);  // the rest after the pending events
            break;
        }
    }
    inPasses_ = false;
}

// Frames that come faster than a batch apart are looked for once per batch,
// on a timer: no wake-up of the window per frame, and none of the reader
// thread's signals. Slower frames each wake the loop as they come. True when
// a frame came while the wake-up was being armed (it may be taken at once).
bool LiveSession::awaitFrames() {
    if (schedule_.periodNs() < int64_t{kBatchMs} * 1'000'000) {
        pump_.start(kBatchMs);
        return false;
    }
    return reader_->wakeOnNextFrame();
}

bool LiveSession::pass(const TickFrame& frame, bool held) {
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
    watchSourceRate(frame.frame);
    const SampleStep step{frame.frame, recorder_ != nullptr ? recorder_->recordCounter() : 0,
                          schedule_.offsetNs(frame.tick - 1), std::max<int64_t>(missing, 0)};
    if (recorder_ != nullptr) {
        if (Status taken = recorder_->takeStep(step); !taken.ok()) {
            emit recordingFailed(QString::fromStdString(taken.message()));
            finish(End::WriteFailed);
            return false;
        }
    }
    if (held || !backlog_.empty()) {
        if (backlog_.size() >= kDisplayBacklogCapacity) {
            backlog_.pop_front();
            ++displaySkipped_;
        }
        backlog_.push_back(step);
    } else if (!show(step)) {
        return false;
    }
    checkLimit();
    return running_;
}

// A source measured at less than 95 % of the read rate is slower than the
// reads.
void LiveSession::watchSourceRate(const SampleFrame& frame) {
    const int32_t centiHz = frame[kSourceRatePosition];
    if (centiHz <= 0)
        return;
    const double perSecond = centiHz / 100.0;
    const bool slower = perSecond < samplesPerSecond_ * 0.95;
    if (slower && !slowSourceShown_)
        emit sourceSlowerThanReads(perSecond);
    slowSourceShown_ = slower;
}

// One step drawn: every display sink takes it.
bool LiveSession::show(const SampleStep& step) {
    currentFrame_ = step.frame;
    for (StepSink* sink : sinks_) {
        if (Status taken = sink->takeStep(step); !taken.ok()) {
            emit recordingFailed(QString::fromStdString(taken.message()));
            finish(End::WriteFailed);
            return false;
        }
    }
    emit frameDrawn();
    return true;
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
