#pragma once

#include <random>

#include <optional>
#include <vector>

#include "device/server/frame_source.h"
#include "device/simulated_events.h"

namespace vx310 {

// Four synthetic plant signals. Channels 1 and 3 (ripples) are small, fast
// ripples around 128 with an occasional excursion of 1 to 4 grid cells away
// from the centre; channels 2 and 4 (tides) drift slowly over minutes. The
// same seed and the same read times give the same samples.
//
// With events, every channel instead rests on its level with noise and a
// slow drift, and carries the known events of SimulatedEventTrain, timed
// from the start of serving (the recorder's Start).
class SimSource final : public FrameSource {
  public:
    explicit SimSource(uint64_t seed, bool withEvents = false);
    std::optional<ChannelValues> next(double seconds) override;
    std::string describe() const override;

    // One grid cell of the trace area in sample units (600 of 6000 units
    // across 256 values).
    static constexpr double kCellInSamples = 25.6;

  private:
    struct Ripple {
        double phase = 0;
        double frequencyHz = 1;
        double nextExcursionAt = 0;
        double excursionStart = -1;
        double excursionLength = 0;
        double excursionHeight = 0;  // signed, in sample units
    };
    struct Tide {
        double level = 128;
        double slowPeriod = 300, slowPhase = 0, slowHeight = 40;
        double fastPeriod = 70, fastPhase = 0, fastHeight = 10;
    };

    int32_t rippleValue(Ripple& ripple, double seconds);
    int32_t tideValue(const Tide& tide, double seconds);
    std::optional<ChannelValues> nextWithEvents(double seconds);

    uint64_t seed_;
    std::mt19937_64 random_;
    std::normal_distribution<double> noise_{0.0, 1.2};
    bool withEvents_;
    std::vector<SimulatedEventTrain> trains_;  // channels 1..4
    double lastSeconds_ = 0;
    Ripple ripples_[2];
    Tide tides_[2];
};

}  // namespace vx310
