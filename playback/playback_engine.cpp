#include "playback/playback_engine.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>

#include "acquisition/trace_geometry.h"
#include "common/rounding.h"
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

PlaybackEngine::PlaybackEngine(ProgramState& state, PlaybackView& view)
    : state_(state), view_(view) {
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
    state_.recordCount = file_.countRecords();
    return {};
}

void PlaybackEngine::close() {
    file_.close();
}

Status PlaybackEngine::readRecord(int64_t n, RecordingRecord& out) const {
    return file_.readRecord(n, out);
}

void PlaybackEngine::run() {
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
    if (running_ && !timer_.isActive())
        timer_.start(0);
}

void PlaybackEngine::armTimer() {
    std::optional<double> speed = view_.speed();
    double sleepMs = speed && *speed > 0 ? std::min(*speed * 2, double{kLongestSleepMs}) : 0;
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
        std::optional<double> speed = view_.speed();
        bool sleeps = speed && *speed > 0;
        if (sleeps || n >= kSliceSteps || slice.nsecsElapsed() >= kSliceNs)
            break;
    }
    if (running_)
        armTimer();
}

bool PlaybackEngine::step() {
    if (state_.stopRequested) {
        end(End::Stopped);
        return false;
    }
    if (state_.traceX > kTraceWidth || state_.newScreenRequested) {
        state_.newScreenRequested = false;
        state_.blockPosition = 0;
        state_.traceX = state_.xStep;
        state_.traceXNext = state_.xStep;
        state_.prevY = {};
        // A screen never begins with the header record.
        if (state_.recordCounter < 2)
            state_.recordCounter = 2;
        state_.screenStartRecord = state_.recordCounter;
        view_.startNewScreen();
    }
    state_.xStep = XStepFor(view_.samplesPerSecond(), view_.secondsPerScreen());
    if (state_.blockPosition == 0 || state_.blockPosition == kBlockLength) {
        if (state_.recordCounter > state_.recordCount) {
            end(End::Finished);
            return false;
        }
        Status read = file_.readRecord(state_.recordCounter, buffer_);
        if (!read.ok()) {
            failure_ = read.message();
            end(End::ReadFailed);
            return false;
        }
        if (state_.blockPosition == kBlockLength) {
            view_.analyseBlock(ChannelBlock(buffer_, 1));
        }
        state_.blockPosition = 0;
        state_.recordCounter += 1;
        view_.showRecordNumber(state_.recordCounter);
        view_.moveScrollBar(state_.recordCounter);
        view_.showRecordTime(ReadBlockTime(buffer_));
        view_.afterRecordRead();
    }
    std::optional<double> zoom = view_.zoom();
    if (!zoom || *zoom < 1) {
        view_.resetZoomToOne();
        zoom = 1;
    }
    if (state_.blockPosition + *zoom > kBlockLength) {
        state_.blockPosition = kBlockLength;
    } else {
        state_.blockPosition = static_cast<int>(RoundHalfEven(state_.blockPosition + *zoom));
    }
    SampleFrame frame{};
    for (int channel = 1; channel <= 4; ++channel) {
        frame[static_cast<size_t>(ChannelPosition(channel))] =
            NormaliseSample(GetSample(buffer_, channel, state_.blockPosition));
    }
    view_.drawSampleStep(frame);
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
