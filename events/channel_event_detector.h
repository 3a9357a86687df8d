#pragma once

#include <cstdint>
#include <vector>

#include "events/baseline_window.h"
#include "events/detected_event.h"
#include "events/event_candidate.h"

namespace virelo {

// Finds the events of one channel in its samples, fed in order in pieces of
// any length; memory stays the same however long the recording is.
//
// The samples are taken in stretches, an eighth of the settings' window or
// less (64 to 512 samples); the baseline and the threshold come from the
// quiet stretches before (BaselineWindow). A stretch that lies within the
// threshold is passed
// over whole; where a sample may cross, the smoothed trace is followed to
// its first crossing, and an open event, 64 smoothed samples at a time
// (stretches whose samples all stay on one side of its end's level whole,
// a sample at a time where the level moves). An event opens where the
// smoothed trace leaves the baseline by more than the threshold and closes
// where it has stayed back within it (or within half the event's amplitude)
// for the refractory time, so a double crossing is one event. While it is
// open the baseline holds still. An event under way at a gap or at the end
// is not reported (it cannot be measured); after a gap the baseline starts
// anew. A closed event is handed over with its samples, to be measured
// (and dropped there when its rise began before its samples did).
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

    // The events closed since the last call, in onset order, to be
    // measured.
    std::vector<EventCandidate> takeClosed();

    // The samples of one stretch: a power of two, an eighth of the
    // baseline's window or less, within these.
    static constexpr int kShortestStretch = 64;
    static constexpr int kLongestStretch = 512;

  private:
    // Samples are counted from the last restart of the baseline (the first
    // sample, a gap, a shift of level): index 0 is the restart's first.
    void takeStretch(const uint8_t* samples, int count);
    void append(const uint8_t* samples, int count);
    // Examines the samples from seen_ up to the last appended.
    void examine();
    // Follows the open event from seen_ to until at most; stops where it
    // ends (seen_ then after its last sample).
    void followEvent(int64_t until);
    // Takes up to a stretch of samples (a multiple of sixteen) into the
    // open event at once where their smoothed values all stay on the side
    // of its end's level they are on; false (nothing taken) otherwise.
    bool takeRun(int64_t until);
    // Follows the open event up to until at most, 64 smoothed samples at a
    // time where that holds, else one by one.
    void followSamples(int64_t until);
    // The first of seen_..until - 1 where the smoothed trace lies beyond the
    // threshold; until for none.
    int64_t firstCrossing(int64_t until) const;
    uint8_t at(int64_t index) const { return history_[static_cast<size_t>(index - historyBase_)]; }
    // The sum of samples from..to - 1.
    int64_t sumOf(int64_t from, int64_t to) const;
    // Starts the baseline anew from sample `index` on.
    void restartAt(int64_t index);
    void openEvent(int64_t crossing);
    void closeEvent(int64_t lastIndex);

    int channel_;
    double rate_;
    int stretch_ = kShortestStretch;
    BaselineWindow window_;  // of the stretches before the current one

    // The stretch being gathered.
    uint8_t pending_[kLongestStretch] = {};
    int pendingCount_ = 0;
    int64_t nextTick_ = 0;  // of the next sample fed

    // The samples since the restart from historyBase_ on: at least the
    // leading edge's lookback, and the open event's.
    std::vector<uint8_t> history_;
    int64_t historyBase_ = 0;
    int64_t seen_ = 0;         // the next sample to examine
    int64_t restartTick_ = 0;  // of sample 0

    int smoothing_ = 1;  // samples in the trace's moving average (odd)
    int64_t refractorySamples_ = 1;
    int64_t longestSamples_ = 1;
    int64_t lookbackSamples_ = 1;

    // The open event: its samples from the lookback on.
    bool open_ = false;
    int64_t eventFirst_ = 0;
    int64_t eventCrossing_ = 0;
    int polarity_ = 1;
    double eventBaseline_ = 0;
    double eventThreshold_ = 0;
    double eventPeak_ = 0;
    int64_t belowSince_ = -1;  // where the trace came back

    std::vector<EventCandidate> closed_;
};

}  // namespace virelo
