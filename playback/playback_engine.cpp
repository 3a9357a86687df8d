#include "playback/playback_engine.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>

#include "common/rounding.h"
#include "common/trace_geometry.h"
#include "recording/block_stamp.h"

namespace virelo {
namespace {

// At speed 0 steps run back to back in slices this long, with the event
// loop in between, so that other controls still act at once.
constexpr qint64 kSliceNs = 2'000'000;
constexpr int kSliceSteps = 4096;
// The longest sleep between two steps, whatever the speed box says.
constexpr int kLongestSleepMs = 60'000;
// While the hold test holds (a modal dialog is open), it is asked again
// this often.
constexpr int kHoldRecheckMs = 50;

}  // namespace

PlaybackEngine::PlaybackEngine(ProgramState& state, TraceCursor& cursor)
    : state_(state), cursor_(cursor) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &PlaybackEngine::runSlice);
}

Status PlaybackEngine::open(const std::string& path) {
    close();
    Status opened = file_.openForReading(path);
    if (!opened.ok())
        return opened;
    Status read = file_.readRecord(1, header_);
    if (!read.ok()) {
        file_.close();
        return read;
    }
    position_.recordCount = file_.countRecords();
    return {};
}

void PlaybackEngine::close() {
    file_.close();
}

Status PlaybackEngine::readRecord(int64_t n, RecordingRecord& out) const {
    return file_.readRecord(n, out);
}

void PlaybackEngine::jumpTo(int64_t record) {
    position_.recordCounter = record;
    position_.blockPosition = 0;
    newScreenRequested_ = true;
}

void PlaybackEngine::runOut() {
    position_.recordCounter = position_.recordCount + 1;
    position_.blockPosition = kBlockLength;
}

void PlaybackEngine::run() {
    cursor_.reset(xStep_);
    position_.blockPosition = 0;
    position_.recordCounter = 2;
    newScreenRequested_ = false;
    running_ = true;
    steps_ = 0;
    failure_.clear();
    timer_.start(0);
}

void PlaybackEngine::abandon() {
    running_ = false;
    timer_.stop();
    close();
}

void PlaybackEngine::poke() {
    if (!running_)
        return;
    // Stop ends the playback at once, also during a long sleep between steps.
    if (state_.stopRequested || !timer_.isActive())
        timer_.start(0);
}

bool PlaybackEngine::sleepsBetweenSteps() const {
    return speed_ && *speed_ > 0;
}

void PlaybackEngine::armTimer() {
    double sleepMs = sleepsBetweenSteps() ? std::min(*speed_ * 2, double{kLongestSleepMs}) : 0;
    timer_.start(static_cast<int>(RoundHalfEven(sleepMs)));
}

void PlaybackEngine::runSlice() {
    if (hold_ && hold_()) {
        timer_.start(kHoldRecheckMs);
        return;
    }
    QElapsedTimer slice;
    slice.start();
    for (int n = 0; running_; ++n) {
        if (state_.paused && !state_.stopRequested)
            return;  // a poke resumes
        if (!step())
            return;
        // The clock is read every few steps only: a step is cheaper than
        // reading it each time.
        if (sleepsBetweenSteps() || n >= kSliceSteps ||
            ((n & 15) == 15 && slice.nsecsElapsed() >= kSliceNs))
            break;
    }
    if (running_)
        armTimer();
}

bool PlaybackEngine::step() {
    PlaybackPosition& p = position_;
    if (state_.stopRequested) {
        end(End::Stopped);
        return false;
    }
    if (cursor_.pastRightEdge() || newScreenRequested_) {
        newScreenRequested_ = false;
        p.blockPosition = 0;
        cursor_.startScreen(cursor_.xStep, cursor_.xStep);
        // A screen never begins with the header record.
        if (p.recordCounter < 2)
            p.recordCounter = 2;
        state_.screenStartRecord = p.recordCounter;
        if (sink_)
            sink_->startNewScreen();
    }
    cursor_.xStep = xStep_;
    if (p.blockPosition == 0 || p.blockPosition == kBlockLength) {
        if (p.recordCounter > p.recordCount) {
            end(End::Finished);
            return false;
        }
        Status read = file_.readRecord(p.recordCounter, buffer_);
        if (!read.ok()) {
            failure_ = read.message();
            end(End::ReadFailed);
            return false;
        }
        if (p.blockPosition == kBlockLength) {
            emit recordFollowed(ChannelBlock(buffer_, 1));
        }
        p.blockPosition = 0;
        p.recordCounter += 1;
        emit recordRead(p.recordCounter, ReadBlockTime(buffer_));
    }
    if (!zoom_ || *zoom_ < 1) {
        zoom_ = 1;
        emit zoomCorrected();
    }
    const double zoom = *zoom_;
    if (p.blockPosition + zoom > kBlockLength) {
        p.blockPosition = kBlockLength;
    } else if (zoom == 1) {
        ++p.blockPosition;
    } else {
        p.blockPosition = static_cast<int>(RoundHalfEven(p.blockPosition + zoom));
    }
    SampleFrame frame{};
    for (int channel = 1; channel <= 4; ++channel) {
        frame[static_cast<size_t>(ChannelPosition(channel))] =
            NormaliseSample(GetSample(buffer_, channel, p.blockPosition));
    }
    if (sink_)
        sink_->drawSampleStep(frame);
    ++steps_;
    return true;
}

void PlaybackEngine::end(End how) {
    running_ = false;
    timer_.stop();
    close();
    emit finished(how);
}

}  // namespace virelo
