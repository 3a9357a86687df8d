/*
 * Plays a recording by handing its samples to the pager one step at a time, driven by a
 * single-shot timer on the event loop. open() checks the file and finds its tail, setGaps() may
 * follow, and run() starts at the first data record. Each timer shot runs a slice of steps, then
 * arms the next shot unless playback has paused or ended. Pause and stop arrive through RunState,
 * and end() closes the file before it reports how playback finished.
 */
#include "playback/playback_engine.h"

#include "recording/recording_probe.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>

#include "common/rounding.h"
#include "recording/block_stamp.h"

namespace virelo {
namespace {

// At speed 0 steps run back to back in slices this long, with the event
// loop in between, so that other controls still act at once.
constexpr qint64 kPlaybackSliceNs = 2'000'000;
// Bounds a slice by steps as well as by time.
constexpr int kSliceSteps = 4096;
// The longest sleep between two steps, whatever the speed box says.
constexpr int kLongestSleepMs = 60'000;
// While the hold test holds (a modal dialog is open), it is asked again
// this often.
constexpr int kHoldRecheckMs = 50;

}  // namespace

// Single-shot, so a slice has to arm the next one itself; returning without arming is how a pause
// holds playback.
PlaybackEngine::PlaybackEngine(RunState& run, ScreenPager& pager) : run_(run), pager_(pager) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &PlaybackEngine::runSlice);
    connect(&run_, &RunState::changed, this, &PlaybackEngine::followRunState);
}

Status PlaybackEngine::open(const std::string& path) {
    // Also drops the tail and gaps of an earlier recording, so setGaps() has to come after open().
    close();
    Status opened = file_.openForReading(path);
    if (!opened.ok())
        return opened;
    Status read = file_.readRecord(1, header_);
    if (read.ok())
        read = CheckRecordingHeader(header_, path);
    if (!read.ok()) {
        file_.close();
        return read;
    }
    position_.recordCount = file_.countRecords();
    auto tail = ReadRecordingTail(path, position_.recordCount);
    if (!tail) {
        file_.close();
        return tail.status();
    }
    tail_ = tail.value();
    return {};
}

void PlaybackEngine::close() {
    file_.close();
    tail_.reset();
    gaps_.clear();
}

void PlaybackEngine::setGaps(const std::vector<RecordingGap>& gaps) {
    gaps_.clear();
    // Gaps at the same record and position add up: 100 and 50 missing samples there become 150.
    for (const RecordingGap& gap : gaps)
        gaps_[{gap.record, gap.position}] += gap.missingSamples;
}

// The samples missing before positions afterPosition + 1 .. upToPosition of
// a record.
int64_t PlaybackEngine::missingIn(int64_t record, int afterPosition, int upToPosition) const {
    int64_t missing = 0;
    // The map is ordered by record, then position. upper_bound leaves out a gap at afterPosition
    // itself, which belongs to the step that landed there: a step from 10 to 13 counts gaps at 11,
    // 12 and 13.
    for (auto it = gaps_.upper_bound({record, afterPosition});
         it != gaps_.end() && it->first.first == record && it->first.second <= upToPosition; ++it)
        missing += it->second;
    return missing;
}

Status PlaybackEngine::readRecord(int64_t n, RecordingRecord& out) const {
    return file_.readRecord(n, out);
}

// recordCounter names the record to read next, and position 0 makes the next step read it.
void PlaybackEngine::jumpTo(int64_t record) {
    position_.recordCounter = record;
    position_.blockPosition = 0;
    pager_.requestNewScreen();
}

// Places playback past the last record, or past the tail if there is one, with the block used up.
// Without a tail, 50 records give 51, and the next step ends as Finished.
void PlaybackEngine::runOut() {
    position_.recordCounter = (tail_ ? tail_->recordNumber : position_.recordCount) + 1;
    position_.blockPosition = kBlockLength;
}

void PlaybackEngine::run() {
    pager_.begin(xStep_);
    position_.blockPosition = 0;
    // Record 1 is the header.
    position_.recordCounter = 2;
    running_ = true;
    steps_ = 0;
    failure_.clear();
    timer_.start(0);
}

// Ends playback without emitting finished, unlike end().
void PlaybackEngine::abandon() {
    running_ = false;
    timer_.stop();
    close();
}

void PlaybackEngine::followRunState() {
    if (!running_)
        return;
    // A stop cuts a long sleep short. The end of a pause starts the timer only if it is idle, so a
    // sleep still under way keeps its length.
    if (run_.stopRequested() || (!run_.paused() && !timer_.isActive()))
        timer_.start(0);
}

// An empty speed counts as 0: no sleep.
bool PlaybackEngine::sleepsBetweenSteps() const {
    return speed_ && *speed_ > 0;
}

void PlaybackEngine::armTimer() {
    // Two milliseconds per unit of speed: 5 sleeps 10 ms, while 40000 would give 80000 and is cut
    // to 60000.
    double sleepMs = sleepsBetweenSteps() ? std::min(*speed_ * 2, double{kLongestSleepMs}) : 0;
    timer_.start(static_cast<int>(RoundHalfEven(sleepMs)));
}

void PlaybackEngine::runSlice() {
    // Asked before any step, so a stop also waits until the hold is over.
    if (hold_ && hold_()) {
        timer_.start(kHoldRecheckMs);
        return;
    }
    QElapsedTimer slice;
    slice.start();
    for (int n = 0; running_; ++n) {
        // A stop overrides the pause, so that step() can end playback.
        if (run_.paused() && !run_.stopRequested())
            return;  // the end of the pause resumes
        // end() has already run, so the timer must stay off.
        if (!step())
            return;
        // The clock is read every few steps only: a step is cheaper than
        // reading it each time.
        if (sleepsBetweenSteps() || n >= kSliceSteps ||
            ((n & 15) == 15 && slice.nsecsElapsed() >= kPlaybackSliceNs))
            break;
    }
    if (running_)
        armTimer();
}

bool PlaybackEngine::step() {
    PlaybackPosition& p = position_;
    if (run_.stopRequested()) {
        end(End::Stopped);
        return false;
    }
    if (pager_.newScreenDue()) {
        // A new screen begins with a whole record, never with the header.
        p.blockPosition = 0;
        if (p.recordCounter < 2)
            p.recordCounter = 2;
        pager_.startScreen(p.recordCounter, ScreenPager::FirstStep::OneStepIn);
    }
    pager_.setXStep(xStep_);
    // Taken after a new screen has set the position to 0, so that a jump does not count as having
    // played a record to its end.
    const bool usedUp = p.blockPosition >= bufferLength_;
    if (p.blockPosition == 0 || usedUp) {
        // The tail is played even when its number lies past recordCount.
        const bool inTail = tail_ && p.recordCounter == tail_->recordNumber;
        if (p.recordCounter > p.recordCount && !inTail) {
            end(End::Finished);
            return false;
        }
        if (inTail) {
            buffer_ = tail_->record;
        } else if (Status read = file_.readRecord(p.recordCounter, buffer_); !read.ok()) {
            // Set before end(), so that the message is in place when finished is emitted.
            failure_ = read.message();
            end(End::ReadFailed);
            return false;
        }
        bufferLength_ = inTail ? tail_->samples : kBlockLength;
        // A whole block only: the spectrum of a part would count spaces.
        if (usedUp && !inTail)
            emit recordFollowed(CopyChannelBlock(buffer_, 1));
        p.blockPosition = 0;
        // From here on the record being drawn is recordCounter - 1.
        p.recordCounter += 1;
        emit recordRead(p.recordCounter, ReadBlockTime(buffer_));
    }
    // A zoom below 1 could leave the position where it is, and playback would not advance.
    if (!zoom_ || *zoom_ < 1) {
        zoom_ = 1;
        emit zoomCorrected();
    }
    const double zoom = *zoom_;
    const int before = p.blockPosition;
    // A step never crosses into the next record: with a length of 100, position 98 and zoom 3 it
    // stops at 100, and the following step reads on.
    if (p.blockPosition + zoom > bufferLength_) {
        p.blockPosition = bufferLength_;
    } else if (zoom == 1) {
        ++p.blockPosition;
    } else {
        // Halves round to even: zoom 2.5 goes 0, 2, 4.
        p.blockPosition = static_cast<int>(RoundHalfEven(p.blockPosition + zoom));
    }
    SampleStep sample{{}, p.recordCounter - 1};
    // Covers the samples that the zoom skips too, so no gap in them is lost.
    if (!gaps_.empty())
        sample.missingBefore = missingIn(p.recordCounter - 1, before, p.blockPosition);
    for (int channel = 1; channel <= 4; ++channel) {
        sample.frame[static_cast<size_t>(ChannelPosition(channel))] =
            NormaliseSample(GetSample(buffer_, channel, p.blockPosition));
    }
    (void)pager_.takeStep(sample);  // drawing never fails
    ++steps_;
    return true;
}

// State is cleared before the signal, so a slot sees playback as ended. position_ keeps its last
// values.
void PlaybackEngine::end(End how) {
    running_ = false;
    timer_.stop();
    close();
    emit finished(how);
}

}  // namespace virelo
