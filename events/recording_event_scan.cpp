#include "events/recording_event_scan.h"

#include <algorithm>
#include <tuple>

namespace virelo {

Status RecordingEventScan::open(const std::string& path, const std::vector<RecordingGap>& gaps,
                                const DetectorSettings& settings, std::vector<int> channels) {
    if (auto problem = CheckDetectorSettings(settings))
        return Status::Failure(*problem);
    if (channels.empty())
        channels = {1, 2, 3, 4};
    for (int channel : channels) {
        if (channel < 1 || channel > kChannelCount)
            return Status::Failure("Il canale deve essere tra 1 e 4");
    }
    std::sort(channels.begin(), channels.end());
    channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
    reader_.reset();
    if (Status opened = source_.open(path); !opened)
        return opened;
    measuring_ = std::make_unique<EventMeasuring>(settings, source_.timing().samplesPerSecond);
    reader_ =
        std::make_unique<RecordReadAhead>(source_, [this] { return measuring_->measureOne(); });
    timeline_ = SampleTimeline(gaps, source_.totalSamples());
    channels_ = std::move(channels);
    detectors_.clear();
    for (int channel : channels_) {
        detectors_.push_back(std::make_unique<ChannelEventDetector>(
            channel, source_.timing().samplesPerSecond, settings));
    }
    events_.clear();
    nextRecord_ = 1;
    nextGap_ = 0;
    done_ = false;
    return Status();
}

double RecordingEventScan::progress() const {
    if (done_ || source_.dataRecords() == 0)
        return done_ ? 1.0 : 0.0;
    return static_cast<double>(nextRecord_ - 1) / static_cast<double>(source_.dataRecords());
}

Status RecordingEventScan::step(int64_t records) {
    if (done_)
        return Status();
    const int64_t count = std::min(records, source_.dataRecords() - nextRecord_ + 1);
    if (count > 0) {
        if (Status read = reader_->take(nextRecord_, count, records_); !read)
            return read;
        // Where each channel's samples lie in a record.
        size_t offsets[kChannelCount];
        for (size_t c = 0; c < channels_.size(); ++c) {
            offsets[c] = static_cast<size_t>(ChannelBlock(records_[0], channels_[c]).data() -
                                             records_[0].bytes.data());
        }
        for (int64_t r = 0; r < count; ++r) {
            // The records were copied in by another thread: the next ones'
            // samples are fetched into this processor's cache while this one
            // is examined.
            if (r + 2 < count) {
                const uint8_t* ahead = records_[static_cast<size_t>(r + 2)].bytes.data();
                for (size_t c = 0; c < channels_.size(); ++c) {
                    for (int line = 0; line < kBlockLength; line += 64)
                        __builtin_prefetch(ahead + offsets[c] + line);
                }
            }
            const uint8_t* record = records_[static_cast<size_t>(r)].bytes.data();
            const uint8_t* blocks[kChannelCount];
            for (size_t c = 0; c < channels_.size(); ++c)
                blocks[c] = record + offsets[c];
            feedBlock(blocks, (nextRecord_ + r - 1) * kBlockLength, kBlockLength);
        }
        nextRecord_ += count;
        measuring_->add(closed_);
        reader_->offerWork();
    }
    if (nextRecord_ > source_.dataRecords()) {
        if (const auto& tail = source_.tail()) {
            const uint8_t* blocks[kChannelCount];
            for (size_t c = 0; c < channels_.size(); ++c)
                blocks[c] = ChannelBlock(tail->record, channels_[c]).data();
            feedBlock(blocks, source_.dataRecords() * kBlockLength, tail->samples);
        }
        for (auto& detector : detectors_) {
            detector->finish();
            collectClosed(*detector);
        }
        measuring_->add(closed_);
        done_ = true;
    }
    return Status();
}

void RecordingEventScan::feedBlock(const uint8_t* const* channelSamples, int64_t firstSample,
                                   int count) {
    const auto& gaps = timeline_.gaps();
    int done = 0;
    while (done < count) {
        const int64_t at = firstSample + done;
        while (nextGap_ < gaps.size() && gaps[nextGap_].sample < at)
            ++nextGap_;
        const bool gapHere = nextGap_ < gaps.size() && gaps[nextGap_].sample == at;
        int64_t until = firstSample + count;
        if (nextGap_ + (gapHere ? 1 : 0) < gaps.size())
            until = std::min(until, gaps[nextGap_ + (gapHere ? 1 : 0)].sample);
        const int piece = static_cast<int>(until - at);
        const int64_t tick = timeline_.tickOf(at);
        for (size_t c = 0; c < detectors_.size(); ++c) {
            if (gapHere)
                detectors_[c]->breakAtGap();
            detectors_[c]->feed(channelSamples[c] + done, piece, tick);
            collectClosed(*detectors_[c]);
        }
        if (gapHere)
            ++nextGap_;
        done += piece;
    }
}

void RecordingEventScan::collectClosed(ChannelEventDetector& detector) {
    for (EventCandidate& candidate : detector.takeClosed())
        closed_.push_back(std::move(candidate));
}

std::vector<DetectedEvent> RecordingEventScan::events() {
    if (measuring_) {
        for (DetectedEvent& event : measuring_->takeEvents())
            events_.push_back(event);
    }
    std::vector<DetectedEvent> sorted = events_;
    for (DetectedEvent& event : sorted)
        event.onsetRecord = timeline_.sampleAtTick(event.onsetTick) / kBlockLength + 2;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const DetectedEvent& a, const DetectedEvent& b) {
                         return std::tie(a.onsetTick, a.channel) < std::tie(b.onsetTick, b.channel);
                     });
    return sorted;
}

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
