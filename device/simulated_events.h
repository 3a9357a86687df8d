#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace vx310 {

// An electrical event the simulated source adds to a channel, with its
// shape known exactly: from its onset the channel rises (slowing down) for
// `riseSeconds` to `amplitude` away from its level, then falls back,
// reaching half of it `decaySeconds` after the peak.
struct SimulatedEvent {
    int channel = 1;   // 1..4
    bool fast = true;  // an action potential; else a variation potential
    double onsetSeconds = 0;
    double amplitude = 0;  // in sample units, negative downwards
    double riseSeconds = 1;
    double decaySeconds = 2;

    // The event's part of the channel's value, t seconds after its onset.
    double valueAt(double t) const;
    // When it has fallen below 0.5 % of its amplitude, from its onset.
    double lengthSeconds() const { return riseSeconds + 3 * decaySeconds; }

    // What a detector should measure of it.
    double peakSeconds() const { return onsetSeconds + riseSeconds; }
    double riseTenToNinety() const;
    double halfWidth() const;
};

// The events of one channel of the simulated source with a seed, one after
// another with quiet time between them: the first after 30 to 60 seconds,
// each next one 20 to 60 seconds after the previous has died away. Three
// in five are fast (rise 0.2 to 0.6 s, half-decay 0.5 to 3 s), the others
// slow (rise 8 to 20 s, half-decay 20 to 60 s); 8 to 40 sample units high,
// seven in ten upwards.
class SimulatedEventTrain {
  public:
    SimulatedEventTrain(uint64_t seed, int channel);
    const SimulatedEvent& current() const { return current_; }
    void advance();

  private:
    SimulatedEvent make(double after);

    std::mt19937_64 random_;
    SimulatedEvent current_;
};

// Every event of the four channels whose onset lies before untilSeconds,
// in onset order.
std::vector<SimulatedEvent> SimulatedEventSchedule(uint64_t seed, double untilSeconds);

}  // namespace vx310
