#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "events/detected_event.h"
#include "events/running_median.h"

namespace virelo {

// The baseline and the threshold of one channel from the stretches of
// samples before the current one: the baseline is the running median of the
// stretches' means over the settings' window, the noise the median of each
// stretch's mean absolute deviation from its own mean (scaled to a standard
// deviation); both robust to the events themselves. The threshold is the
// settings' volts, or their multiple of the noise.
class BaselineWindow {
  public:
    // Stretches of stretchSamples, windowSamples in all.
    BaselineWindow(const DetectorSettings& settings, int64_t windowSamples, int stretchSamples);

    void add(const uint8_t* samples, int count, int sum);
    void clear();
    // A quarter of the window (four stretches at least) gathered.
    bool ready() const { return stretches_.size() >= warmUp_; }
    double baseline() const { return baseline_; }    // in steps
    double threshold() const { return threshold_; }  // in steps from the baseline

  private:
    struct Stretch {
        uint16_t mean;       // in quarters of a step
        uint16_t deviation;  // in sixteenths of a step
    };

    DetectorSettings settings_;
    size_t capacity_ = 0;
    size_t warmUp_ = 0;
    std::vector<Stretch> stretches_;  // a ring once full
    size_t oldest_ = 0;
    RunningMedian<1024> means_;
    RunningMedian<1024> deviations_;
    double baseline_ = 0;
    double threshold_ = 0;
};

}  // namespace virelo
