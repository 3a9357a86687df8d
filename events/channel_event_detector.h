#pragma once

#include <cstdint>
#include <vector>

#include "common/byte_figures.h"
#include "events/detected_event.h"
#include "events/running_median.h"

namespace virelo {

// Finds the events of one channel in its samples, fed in order in pieces of
// any length; memory stays the same however long the recording is.
//
// The samples are taken in stretches, an eighth of the settings' window or
// less (64 to 512 samples). The baseline is the running median of the
// stretches' means over the window before each stretch, and the noise the
// median, over the same window, of each stretch's mean absolute deviation
// from its own mean (scaled to a standard deviation): both robust to the
// events themselves. A stretch that lies within the threshold is passed
// over whole; where a sample may cross, the smoothed trace is followed to
// its first crossing, and an event sample by sample. An event opens where the
// smoothed trace leaves the baseline by more than the threshold and closes
// where it has stayed back within it (or within half the event's amplitude)
// for the refractory time, so a double crossing is one event. While it is
// open the baseline holds still. An event under way at a gap or at the end
// is not reported (it cannot be measured), nor one whose rise began before
// the samples did; after a gap the baseline starts anew.
class ChannelEventDetector {
  public:
    ChannelEventDetector(int channel, double samplesPerSecond, const DetectorSettings& settings);

    // count samples that follow the earlier ones without a gap, the first
    // at tick firstTick.
    void feed(const uint8_t* samples, int64_t count, int64_t firstTick);
    // The samples fed next follow a gap.
    void breakAtGap();
    // No more samples.
    void finish();

    // The events found since the last call, in onset order.
    std::vector<DetectedEvent> takeEvents();

    // The samples of one stretch: a power of two, an eighth of the
    // baseline's window or less, within these.
    static constexpr int kShortestStretch = 64;
    static constexpr int kLongestStretch = 512;

  private:
    struct Stretch {
        uint16_t mean;       // in quarters of a step
        uint16_t deviation;  // in sixteenths of a step
    };

    void takeStretch(const uint8_t* samples, int count);
    void followSamples(const uint8_t* samples, int count);
    void followSample(uint8_t sample);
    // Takes samples into the open event whole when none of them can bring
    // it near its end; false (nothing taken) otherwise.
    bool takeEventBody(const uint8_t* samples, int count, const ByteFigures& figures);
    // The first of the samples (following those remembered) where the
    // smoothed trace lies beyond the threshold; -1 for none.
    int firstCrossing(const uint8_t* samples, int count) const;
    void remember(const uint8_t* samples, int count);
    // Adds samples to the open event, keeping the sum of its last few.
    void appendToEvent(const uint8_t* samples, int count);
    double smoothedRecent() const;
    void addToWindow(const uint8_t* samples, int count, int sum);
    void refreshLevels();
    void restartBaseline();
    void openEvent(int polarity);
    void closeEvent(int64_t lastIndex);
    void dropEvent();
    bool ready() const { return windowStretches_.size() >= warmUpStretches_; }

    int channel_;
    double rate_;
    DetectorSettings settings_;
    double stepVolts_;

    int stretch_ = kShortestStretch;
    // Window of stretches before the current one.
    size_t windowCapacity_ = 0;
    size_t warmUpStretches_ = 0;
    std::vector<Stretch> windowStretches_;  // a ring once full
    size_t windowOldest_ = 0;
    RunningMedian<1024> means_;
    RunningMedian<1024> deviations_;
    double baseline_ = 0;   // in steps
    double threshold_ = 0;  // in steps from the baseline

    // The stretch being gathered.
    uint8_t pending_[kLongestStretch] = {};
    int pendingCount_ = 0;
    int64_t nextTick_ = 0;  // of the next sample

    // The samples just before the current one (the leading edge's lookback).
    std::vector<uint8_t> recent_;  // a ring, power-of-two size
    size_t recentEnd_ = 0;         // samples ever remembered since the restart

    int smoothing_ = 1;  // samples in the trace's moving average (odd)
    int64_t refractorySamples_ = 1;
    int64_t longestSamples_ = 1;
    size_t lookbackSamples_ = 1;

    // The open event: its samples from the lookback on.
    bool open_ = false;
    std::vector<uint8_t> eventSamples_;
    int64_t eventFirstTick_ = 0;
    int64_t eventCrossing_ = 0;  // index in eventSamples_ of the crossing
    int polarity_ = 1;
    double eventBaseline_ = 0;
    double eventThreshold_ = 0;
    double eventPeak_ = 0;
    int64_t belowSince_ = -1;
    double eventRecentSum_ = 0;  // of its last eventRecentCount_ samples (up to smoothing_)
    int eventRecentCount_ = 0;   // index in eventSamples_ where the trace came back

    std::vector<DetectedEvent> found_;
};

}  // namespace virelo
