#include "playback/peak_search.h"

#include <QElapsedTimer>

#include "traces/trace_geometry.h"

namespace virelo {
namespace {

// How long the scan works before it lets the event loop run.
constexpr qint64 kSliceNs = 4'000'000;

}  // namespace

bool RipplePeak(uint8_t storedByte, int level) {
    return BeyondLevel(SampleY(NormaliseSample(storedByte)),
                       kTriggerLevels[static_cast<size_t>(level)]);
}

PeakSearch::PeakSearch(RunState& run, PlaybackEngine& engine) : run_(run), engine_(engine) {
    slice_.setInterval(0);
    connect(&slice_, &QTimer::timeout, this, &PeakSearch::runSlice);
}

bool PeakSearch::start(int level) {
    if (running_ || !engine_.running() || !engine_.isOpen())
        return false;
    level_ = level;
    const PlaybackPosition& p = engine_.position();
    // The record being drawn: the one in playback's buffer, or, when a
    // record must be read first (a new screen is pending), the one it will
    // read.
    if (p.blockPosition == 0) {
        drawnRecord_ = p.recordCounter;
        position_ = 0;
        bufferRecord_ = 0;
    } else {
        drawnRecord_ = p.recordCounter - 1;
        position_ = p.blockPosition;
        bufferRecord_ = drawnRecord_;
        if (!engine_.readRecord(drawnRecord_, buffer_).ok())
            bufferRecord_ = 0;
    }
    nextRecord_ = bufferRecord_ == 0 ? drawnRecord_ : drawnRecord_ + 1;
    running_ = true;
    run_.setPaused(true);
    slice_.start();
    return true;
}

void PeakSearch::cancel() {
    if (running_)
        end(std::nullopt);
}

void PeakSearch::runSlice() {
    QElapsedTimer slice;
    slice.start();
    const int64_t count = engine_.position().recordCount;
    while (running_) {
        if (run_.stopRequested() || !engine_.running()) {
            end(std::nullopt);
            return;
        }
        if (bufferRecord_ == 0 || position_ == kBlockLength) {
            if (nextRecord_ > count || !engine_.readRecord(nextRecord_, buffer_).ok()) {
                // The recording is used up: playback reaches its end next.
                engine_.runOut();
                end(std::nullopt);
                return;
            }
            bufferRecord_ = nextRecord_++;
            position_ = 0;
            emit recordRead(nextRecord_);
        }
        BlockBytes ripple = ChannelBlock(buffer_, 1);
        for (int j = position_ + 1; j <= kBlockLength; ++j) {
            if (RipplePeak(ripple[static_cast<size_t>(j - 1)], level_)) {
                // A peak in the record being drawn starts the screen after
                // it; a peak in a later record, with that record.
                end(bufferRecord_ == drawnRecord_ ? bufferRecord_ + 1 : bufferRecord_);
                return;
            }
        }
        position_ = kBlockLength;
        if (slice.nsecsElapsed() >= kSliceNs)
            return;  // the next slice goes on
    }
}

void PeakSearch::end(std::optional<int64_t> screenRecord) {
    running_ = false;
    slice_.stop();
    if (screenRecord)
        engine_.jumpTo(*screenRecord);
    run_.setPaused(false);
    emit finished(screenRecord);
}

}  // namespace virelo
