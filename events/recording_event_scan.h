#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/status.h"
#include "events/channel_event_detector.h"
#include "events/detected_event.h"
#include "events/event_measuring.h"
#include "export/export_source.h"
#include "export/record_read_ahead.h"
#include "export/sample_timeline.h"
#include "recording/recording_gap.h"

namespace virelo {

// One run of the detector over a recording, a slice at a time, so that a
// window can show its progress and stop it: the file is read once, a few
// hundred records at a time, each channel's samples handed to its detector
// in pieces split at the recording's gaps; the next slice is read, and the
// events closed are measured, while this one is examined. A recording still
// being written is examined up to its last complete record when the scan
// opened it.
class RecordingEventScan {
  public:
    // Fails for what ExportSource refuses, for settings the detector cannot
    // use and for a channel outside 1..4 (channels empty: all four).
    Status open(const std::string& path, const std::vector<RecordingGap>& gaps,
                const DetectorSettings& settings, std::vector<int> channels = {});

    // Examines up to `records` more data records (the tail with the last).
    Status step(int64_t records);
    bool done() const { return done_; }
    // Of the data records, 0..1.
    double progress() const;

    double samplesPerSecond() const { return source_.timing().samplesPerSecond; }
    const ExportSource& source() const { return source_; }
    // Every event found so far, by onset, then channel.
    std::vector<DetectedEvent> events();

  private:
    void feedBlock(const uint8_t* const* channelSamples, int64_t firstSample, int count);
    void collectClosed(ChannelEventDetector& detector);

    ExportSource source_;
    std::unique_ptr<EventMeasuring> measuring_;
    // Of source_; its thread measures events too.
    std::unique_ptr<RecordReadAhead> reader_;
    SampleTimeline timeline_;
    std::vector<int> channels_;
    std::vector<std::unique_ptr<ChannelEventDetector>> detectors_;
    std::vector<EventCandidate> closed_;  // in this step, to be measured
    std::vector<DetectedEvent> events_;
    std::vector<RecordingRecord> records_;
    int64_t nextRecord_ = 1;
    size_t nextGap_ = 0;
    bool done_ = false;
};

// The whole run at once.
Result<std::vector<DetectedEvent>> DetectEvents(const std::string& path,
                                                const std::vector<RecordingGap>& gaps,
                                                const DetectorSettings& settings,
                                                std::vector<int> channels = {});

}  // namespace virelo
