#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/status.h"
#include "events/channel_event_detector.h"
#include "events/detected_event.h"
#include "events/event_candidate.h"
#include "export/export_source.h"
#include "export/record_slice_ring.h"
#include "export/sample_timeline.h"
#include "recording/recording_gap.h"

namespace virelo {

// One run of the detector over a recording, a step at a time, so that a
// window can show its progress and stop it. The channels are shared
// between two lanes, the caller's (which goes on in each step) and one on a
// thread of its own (which goes on meanwhile); each lane hands its
// channels' samples of every slice of records to their detectors, in
// pieces split at the recording's gaps, and measures the events they
// close. The file is read once: each slice by whichever lane comes to it
// first (RecordSliceRing). A recording still being written is examined up
// to its last complete record when the scan opened it.
class RecordingEventScan {
  public:
    RecordingEventScan() = default;
    ~RecordingEventScan();
    RecordingEventScan(const RecordingEventScan&) = delete;
    RecordingEventScan& operator=(const RecordingEventScan&) = delete;

    // Fails for what ExportSource refuses, for settings the detector cannot
    // use and for a channel outside 1..4 (channels empty: all four).
    Status open(const std::string& path, const std::vector<RecordingGap>& gaps,
                const DetectorSettings& settings, std::vector<int> channels = {});

    // Examines up to `records` more data records in the caller's lane (the
    // tail with the last, and then waits for the other lane).
    Status step(int64_t records);
    bool done() const { return done_; }
    // Of the data records, 0..1.
    double progress() const;

    double samplesPerSecond() const { return source_.timing().samplesPerSecond; }
    const ExportSource& source() const { return source_; }
    // Every event found, by onset, then channel: all of them once done.
    std::vector<DetectedEvent> events() const;

  private:
    struct Lane {
        std::vector<std::unique_ptr<ChannelEventDetector>> detectors;
        // Where each detector's channel lies in a record.
        std::vector<size_t> offsets;
        std::vector<EventCandidate> closed;
        std::vector<DetectedEvent> events;
        EventShapeScratch scratch;
        size_t nextGap = 0;
        std::atomic<int64_t> nextSlice = 0;
        Status status;  // the first failure
        bool finished = false;
    };

    // Takes the lane through the next slice; false when it has none left.
    bool advance(Lane& lane);
    // The tail, and the end of the lane's channels.
    void finish(Lane& lane);
    void feedBlock(Lane& lane, const uint8_t* const* channelSamples, int64_t firstSample,
                   int count);
    // The events the detector closed, to be measured.
    static void collectClosed(Lane& lane, ChannelEventDetector& detector);
    void measureClosed(Lane& lane);
    void stopOtherLane();

    ExportSource source_;
    DetectorSettings settings_;
    SampleTimeline timeline_;
    std::unique_ptr<RecordSliceRing> ring_;
    std::unique_ptr<Lane> lanes_[2];
    std::thread otherLane_;
    bool done_ = false;
};

// The whole run at once.
Result<std::vector<DetectedEvent>> DetectEvents(const std::string& path,
                                                const std::vector<RecordingGap>& gaps,
                                                const DetectorSettings& settings,
                                                std::vector<int> channels = {});

}  // namespace virelo
