/*
 * Runs the channel detectors over a whole recording in two lanes, one driven by the caller through
 * step and one by a thread that open starts. Both lanes take every slice of records from a shared
 * ring, but each feeds only its own channels and keeps its own gap position, candidates, events
 * and status. The calls go open, then step until done, then events, which merges the lanes. The
 * caller reads the second lane's status and events only after joining its thread; before that it
 * looks at nothing but the slice counter, for the progress.
 */
#include "events/recording_event_scan.h"

#include <algorithm>
#include <tuple>

namespace virelo {
namespace {

// Records in a slice: a few slices fit a processor's cache.
constexpr int64_t kSliceRecords = 64;
// Slices held at once: how far one lane may run ahead of the other.
constexpr int kSlicesHeld = 4;

}  // namespace

// The thread uses this object's members, so it must be joined before they are destroyed; a
// std::thread destroyed while joinable also ends the program.
RecordingEventScan::~RecordingEventScan() {
    stopOtherLane();
}

// The ring is told to stop first, as the join waits for the thread's loop to end. Calling this
// again, or before any open, does nothing harmful: both tests cover it.
void RecordingEventScan::stopOtherLane() {
    if (ring_)
        ring_->stop();
    if (otherLane_.joinable())
        otherLane_.join();
}

Status RecordingEventScan::open(const std::string& path, const std::vector<RecordingGap>& gaps,
                                const DetectorSettings& settings, std::vector<int> channels) {
    // Settings and channels are checked before anything is touched, so a refused call leaves an
    // earlier scan as it was.
    if (auto problem = CheckDetectorSettings(settings))
        return Status::Failure(*problem);
    if (channels.empty())
        channels = {1, 2, 3, 4};
    for (int channel : channels) {
        if (channel < 1 || channel > kChannelCount)
            return Status::Failure("Il canale deve essere tra 1 e 4");
    }
    std::sort(channels.begin(), channels.end());
    // unique removes only neighbours, hence the sort: {3, 1, 3} becomes {1, 3}. A channel listed
    // twice would get two detectors and report its events twice.
    channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
    // The old thread reads the source, settings, timeline and lanes, so it has to be gone before
    // these are replaced. If the source then fails to open there is no ring, and step does
    // nothing.
    stopOtherLane();
    ring_.reset();
    if (Status opened = source_.open(path); !opened)
        return opened;
    settings_ = settings;
    timeline_ = SampleTimeline(gaps, source_.totalSamples());
    // The first half of the channels in the caller's lane, the rest in the
    // other (which for one channel only reads).
    const size_t half = (channels.size() + 1) / 2;
    RecordingRecord layout;
    for (int l = 0; l < 2; ++l) {
        lanes_[l] = std::make_unique<Lane>();
        for (size_t c = l == 0 ? 0 : half; c < (l == 0 ? half : channels.size()); ++c) {
            lanes_[l]->detectors.push_back(std::make_unique<ChannelEventDetector>(
                channels[c], source_.timing().samplesPerSecond, settings));
            // The place of the channel's block within a record, measured once on a blank record;
            // adding it to the start of any record's bytes gives that block.
            lanes_[l]->offsets.push_back(static_cast<size_t>(
                ChannelBlock(layout, channels[c]).data() - layout.bytes.data()));
        }
    }
    ring_ = std::make_unique<RecordSliceRing>(source_, 2, kSliceRecords, kSlicesHeld);
    done_ = false;
    // Started last, when all it uses is in place. A good status after the loop means that the
    // slices ran out, so the lane is finished here; a failure stays in the status for step to
    // report.
    otherLane_ = std::thread([this] {
        Lane& lane = *lanes_[1];
        while (advance(lane)) {
        }
        if (lane.status)
            finish(lane);
    });
    return Status();
}

double RecordingEventScan::progress() const {
    if (done_ || !ring_ || ring_->sliceCount() == 0)
        return done_ ? 1.0 : 0.0;
    // The lanes' mean: each takes every slice.
    const int64_t slices = lanes_[0]->nextSlice.load() + lanes_[1]->nextSlice.load();
    return static_cast<double>(slices) / static_cast<double>(2 * ring_->sliceCount());
}

// Works in whole slices, rounding up: 100 records take two slices of 64. Once the scan is done,
// further calls return success at once.
Status RecordingEventScan::step(int64_t records) {
    if (done_ || !ring_)
        return Status();
    Lane& lane = *lanes_[0];
    for (int64_t taken = 0; taken < records && advance(lane); taken += kSliceRecords) {
    }
    if (!lane.status)
        return lane.status;
    if (lane.nextSlice < ring_->sliceCount())
        return Status();
    if (!lane.finished)
        finish(lane);
    // The caller's lane is through, but the other may lag behind, so the last step can wait here.
    // Its status may be read only after the join.
    if (otherLane_.joinable())
        otherLane_.join();
    if (!lanes_[1]->status)
        return lanes_[1]->status;
    done_ = true;
    return Status();
}

// Examines one slice and returns false when none is left or the ring fails; the lane's status
// tells the two apart.
bool RecordingEventScan::advance(Lane& lane) {
    const int64_t slice = lane.nextSlice;
    if (!lane.status || slice >= ring_->sliceCount())
        return false;
    std::span<const RecordingRecord> records;
    if (Status taken = ring_->take(slice, records); !taken) {
        lane.status = std::move(taken);
        return false;
    }
    const int64_t firstRecord = ring_->firstRecordOf(slice);
    const size_t channels = lane.detectors.size();
    for (size_t r = 0; r < records.size() && channels > 0; ++r) {
        // The next records' samples are fetched into this processor's cache
        // while this one is examined.
        if (r + 2 < records.size()) {
            const uint8_t* ahead = records[r + 2].bytes.data();
            for (size_t c = 0; c < channels; ++c) {
                // One fetch for every 64 bytes of the block, two records ahead.
                for (int line = 0; line < kBlockLength; line += 64)
                    __builtin_prefetch(ahead + lane.offsets[c] + line);
            }
        }
        const uint8_t* record = records[r].bytes.data();
        const uint8_t* blocks[kChannelCount];
        for (size_t c = 0; c < channels; ++c)
            blocks[c] = record + lane.offsets[c];
        // The record numbered 1 begins at sample 0, so record 5 begins at sample 4 * kBlockLength.
        feedBlock(lane, blocks, (firstRecord + static_cast<int64_t>(r) - 1) * kBlockLength,
                  kBlockLength);
    }
    // A lane without channels gives its slices back too. This comes before the measuring, so the
    // candidates must not point into the slice's samples.
    ring_->giveBack(slice);
    lane.nextSlice = slice + 1;
    measureClosed(lane);
    return true;
}

void RecordingEventScan::finish(Lane& lane) {
    lane.finished = true;
    // The tail is the incomplete last record. It continues the trace after the full records, so it
    // is fed before the detectors are told that the trace has ended, which may close further
    // candidates.
    if (const auto& tail = source_.tail()) {
        const uint8_t* blocks[kChannelCount];
        for (size_t c = 0; c < lane.detectors.size(); ++c)
            blocks[c] = tail->record.bytes.data() + lane.offsets[c];
        feedBlock(lane, blocks, source_.dataRecords() * kBlockLength, tail->samples);
    }
    for (auto& detector : lane.detectors) {
        detector->finish();
        collectClosed(lane, *detector);
    }
    measureClosed(lane);
}

// Cuts the block at the gaps, so that each piece is continuous in time and gets its own starting
// tick. For samples 1000 to 1099 with a gap at 1040, the pieces are 40 samples, then a break, then
// 60. The gap position only moves forward, so a lane must feed its blocks in rising order.
void RecordingEventScan::feedBlock(Lane& lane, const uint8_t* const* channelSamples,
                                   int64_t firstSample, int count) {
    const auto& gaps = timeline_.gaps();
    int done = 0;
    while (done < count) {
        const int64_t at = firstSample + done;
        while (lane.nextGap < gaps.size() && gaps[lane.nextGap].sample < at)
            ++lane.nextGap;
        const bool gapHere = lane.nextGap < gaps.size() && gaps[lane.nextGap].sample == at;
        int64_t until = firstSample + count;
        // When the piece starts at a gap, the next cut is the gap after it.
        if (lane.nextGap + (gapHere ? 1 : 0) < gaps.size())
            until = std::min(until, gaps[lane.nextGap + (gapHere ? 1 : 0)].sample);
        const int piece = static_cast<int>(until - at);
        const int64_t tick = timeline_.tickOf(at);
        for (size_t c = 0; c < lane.detectors.size(); ++c) {
            ChannelEventDetector& detector = *lane.detectors[c];
            if (gapHere)
                detector.breakAtGap();
            detector.feed(channelSamples[c] + done, piece, tick);
            collectClosed(lane, detector);
        }
        if (gapHere)
            ++lane.nextGap;
        done += piece;
    }
}

void RecordingEventScan::collectClosed(Lane& lane, ChannelEventDetector& detector) {
    for (EventCandidate& candidate : detector.takeClosed())
        lane.closed.push_back(std::move(candidate));
}

void RecordingEventScan::measureClosed(Lane& lane) {
    for (const EventCandidate& candidate : lane.closed) {
        // A candidate that cannot be measured is dropped, so there may be fewer events than
        // candidates. The scratch belongs to the lane, which keeps the two threads from sharing
        // it.
        if (auto event = MeasureCandidate(candidate, settings_, source_.timing().samplesPerSecond,
                                          lane.scratch))
            lane.events.push_back(*event);
    }
    lane.closed.clear();
}

std::vector<DetectedEvent> RecordingEventScan::events() const {
    std::vector<DetectedEvent> sorted;
    // Until the scan is done the other lane may still be adding events, so the list is empty.
    if (!done_)
        return sorted;
    for (const auto& lane : lanes_)
        sorted.insert(sorted.end(), lane->events.begin(), lane->events.end());
    // The record is worked out here from the onset's tick. The division rounds down, and samples 0
    // to kBlockLength - 1 give record 2.
    for (DetectedEvent& event : sorted)
        event.onsetRecord = timeline_.sampleAtTick(event.onsetTick) / kBlockLength + 2;
    // Each lane lists its events as they closed, so the merged list is put in order of onset, then
    // channel.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const DetectedEvent& a, const DetectedEvent& b) {
                         return std::tie(a.onsetTick, a.channel) < std::tie(b.onsetTick, b.channel);
                     });
    return sorted;
}

// Runs a whole scan in one call. Each step takes 256 records, four slices, and the first failure
// ends it; the scan's destructor then joins the thread.
Result<std::vector<DetectedEvent>> DetectEvents(const std::string& path,
                                                const std::vector<RecordingGap>& gaps,
                                                const DetectorSettings& settings,
                                                std::vector<int> channels) {
    RecordingEventScan scan;
    if (Status opened = scan.open(path, gaps, settings, std::move(channels)); !opened)
        return opened;
    while (!scan.done()) {
        if (Status stepped = scan.step(256); !stepped)
            return stepped;
    }
    return scan.events();
}

}  // namespace virelo
