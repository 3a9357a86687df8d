#include "playback/peak_search.h"

#include <QElapsedTimer>
#include <algorithm>
#include <utility>

#include "traces/trace_geometry.h"

namespace virelo {
namespace {

// How long the scan works before it lets the event loop run.
constexpr qint64 kSearchSliceNs = 4'000'000;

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
    // Where the scan begins: after the sample drawn last in the record
    // being drawn (or at the start of the record playback reads next, when a
    // new screen is pending), or after the peak found last when playback
    // has not yet drawn it in that record
    // read (never the header: a screen begins with a data record).
    std::pair<int64_t, int> from = p.blockPosition == 0
                                       ? std::pair{std::max<int64_t>(p.recordCounter, 2), 0}
                                       : std::pair{p.recordCounter - 1, p.blockPosition};
    if (lastPeak_ && lastPeak_->first == from.first && lastPeak_->second > from.second)
        from = *lastPeak_;
    drawnRecord_ = from.first;
    position_ = from.second;
    bufferRecord_ = 0;
    if (position_ > 0 && engine_.readRecord(drawnRecord_, buffer_).ok())
        bufferRecord_ = drawnRecord_;
    nextRecord_ = bufferRecord_ == 0 ? drawnRecord_ : drawnRecord_ + 1;
    if (bufferRecord_ == 0)
        position_ = 0;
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
                // The new screen begins with the record that holds the peak.
                lastPeak_ = std::pair{bufferRecord_, j};
                end(bufferRecord_);
                return;
            }
        }
        position_ = kBlockLength;
        if (slice.nsecsElapsed() >= kSearchSliceNs)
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
