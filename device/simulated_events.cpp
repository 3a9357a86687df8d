/*
 * Generates events of known shape and computes their value at any time. A train holds one event
 * and replaces it with the next on advance, drawing every number from a generator seeded by seed
 * and channel. SimulatedEventSchedule runs the same trains ahead of time, so it lists the events
 * that a source with that seed plays.
 */
#include "device/simulated_events.h"

#include <algorithm>
#include <cmath>

namespace vx310 {
namespace {

constexpr double kLn2 = 0.69314718055994531;

double Uniform(std::mt19937_64& random, double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
}

}  // namespace

double SimulatedEvent::valueAt(double t) const {
    if (t < 0)
        return 0;
    if (t < riseSeconds) {
        const double left = 1 - t / riseSeconds;
        // A parabola that flattens towards the peak: with amplitude 20 and a rise of 0.4 s, t =
        // 0.2 leaves 0.5 and gives 20 * 0.75 = 15.
        return amplitude * (1 - left * left);
    }
    const double after = (t - riseSeconds) / decaySeconds;
    // The factor ln 2 makes the value half the amplitude one decaySeconds after the peak; after
    // two it is a sixteenth, 20 falling to 1.25.
    return amplitude * std::exp(-kLn2 * after * after);
}

double SimulatedEvent::riseTenToNinety() const {
    // The rise reaches a fraction f when sqrt(1 - f) of its time is left, so 10 to 90 % takes
    // about 0.632 of it: 6.3 s for a rise of 10 s.
    return riseSeconds * (std::sqrt(0.9) - std::sqrt(0.1));
}

double SimulatedEvent::halfWidth() const {
    // Half the amplitude is passed with sqrt(0.5) of the rise still to go, and again decaySeconds
    // after the peak: 0.4 s and 2 s give about 2.28 s.
    return riseSeconds * std::sqrt(0.5) + decaySeconds;
}

SimulatedEventTrain::SimulatedEventTrain(uint64_t seed, int channel)
    : random_(seed * 4 + static_cast<uint64_t>(channel) + 0x9E3779B97F4A7C15ULL) {
    current_ = make(Uniform(random_, 30, 60));
    current_.channel = channel;
}

void SimulatedEventTrain::advance() {
    // make leaves the channel at its default, so it is carried over by hand.
    const int channel = current_.channel;
    current_ = make(current_.onsetSeconds + current_.lengthSeconds() + Uniform(random_, 20, 60));
    current_.channel = channel;
}

SimulatedEvent SimulatedEventTrain::make(double onset) {
    SimulatedEvent event;
    event.onsetSeconds = onset;
    event.fast = Uniform(random_, 0, 1) < 0.6;
    if (event.fast) {
        event.riseSeconds = Uniform(random_, 0.2, 0.6);
        event.decaySeconds = Uniform(random_, 0.5, 3);
    } else {
        event.riseSeconds = Uniform(random_, 8, 20);
        event.decaySeconds = Uniform(random_, 20, 60);
    }
    event.amplitude = Uniform(random_, 8, 40) * (Uniform(random_, 0, 1) < 0.7 ? 1 : -1);
    return event;
}

std::vector<SimulatedEvent> SimulatedEventSchedule(uint64_t seed, double untilSeconds) {
    std::vector<SimulatedEvent> events;
    for (int channel = 1; channel <= 4; ++channel) {
        SimulatedEventTrain train(seed, channel);
        while (train.current().onsetSeconds < untilSeconds) {
            events.push_back(train.current());
            train.advance();
        }
    }
    // The events arrive channel by channel; a stable sort keeps that order for equal onsets.
    std::stable_sort(events.begin(), events.end(),
                     [](const SimulatedEvent& a, const SimulatedEvent& b) {
                         return a.onsetSeconds < b.onsetSeconds;
                     });
    return events;
}

}  // namespace vx310
