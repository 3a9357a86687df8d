/*
 * Computes four channel samples for a given time from sine waves, noise and seeded random draws.
 * The constructor draws the starting parameters; each read then evaluates two ripples and two
 * tides or, with events, adds one SimulatedEventTrain per channel to a resting level. One
 * generator serves parameters, excursions and noise, so adding, removing or reordering a draw
 * changes what a seed gives.
 */
#include "device/server/sim_source.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vx310 {
namespace {

double Uniform(std::mt19937_64& random, double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
}

// Rounds before limiting to the 0..255 of a sample: 127.6 becomes 128, 260.2 becomes 255 and -3
// becomes 0.
int32_t Clamp(double value) {
    return static_cast<int32_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

SimSource::SimSource(uint64_t seed, bool withEvents)
    : seed_(seed), random_(seed), withEvents_(withEvents) {
    for (Ripple& ripple : ripples_) {
        ripple.phase = Uniform(random_, 0, 2 * std::numbers::pi);
        ripple.frequencyHz = Uniform(random_, 0.8, 2.5);
        ripple.nextExcursionAt = Uniform(random_, 3, 15);
    }
    for (Tide& tide : tides_) {
        tide.level = Uniform(random_, 110, 146);
        tide.slowPeriod = Uniform(random_, 240, 480);
        tide.slowPhase = Uniform(random_, 0, 2 * std::numbers::pi);
        tide.slowHeight = Uniform(random_, 25, 50);
        tide.fastPeriod = Uniform(random_, 45, 90);
        tide.fastPhase = Uniform(random_, 0, 2 * std::numbers::pi);
        tide.fastHeight = Uniform(random_, 4, 12);
    }
}

std::string SimSource::describe() const {
    return "sim:" + std::to_string(seed_) + (withEvents_ ? ":events" : "");
}

std::optional<ChannelValues> SimSource::next(double seconds) {
    if (withEvents_)
        return nextWithEvents(seconds);
    // Each channel in its order: the generator's draws follow the channels.
    int32_t ripple1 = rippleValue(ripples_[0], seconds);
    int32_t tide1 = tideValue(tides_[0], seconds);
    int32_t ripple2 = rippleValue(ripples_[1], seconds);
    int32_t tide2 = tideValue(tides_[1], seconds);
    return ChannelValues{ripple1, tide1, ripple2, tide2};
}

std::optional<ChannelValues> SimSource::nextWithEvents(double seconds) {
    // Serving started again: the events start again from its start.
    if (trains_.empty() || seconds < lastSeconds_) {
        // Only the events start again: random_ and noise_ run on, so a second run has the same
        // events under different noise.
        trains_.clear();
        for (int channel = 1; channel <= 4; ++channel)
            trains_.emplace_back(seed_, channel);
    }
    lastSeconds_ = seconds;
    ChannelValues values{};
    for (int c = 0; c < 4; ++c) {
        SimulatedEventTrain& train = trains_[static_cast<size_t>(c)];
        // A loop, because a late read may have passed more than one event. Trains only move
        // forward, which is why time running backwards needs the rebuild above.
        while (seconds >= train.current().onsetSeconds + train.current().lengthSeconds())
            train.advance();
        // c counts from 0, so channels 1 and 3 rest at 128 and channels 2 and 4 at the level of
        // tides_[0] and tides_[1]. Adding c to the phase keeps two channels that share a tide from
        // drifting in step.
        const double level = c % 2 == 0 ? 128 : tides_[c / 2].level;
        const double drift =
            3 * std::sin(2 * std::numbers::pi * seconds / 1200 + tides_[c / 2].slowPhase + c);
        const double event = train.current().valueAt(seconds - train.current().onsetSeconds);
        values[static_cast<size_t>(c)] = Clamp(level + drift + noise_(random_) + event);
    }
    return values;
}

int32_t SimSource::rippleValue(Ripple& ripple, double seconds) {
    // A negative excursionStart means that none is running; the length, size and direction are
    // drawn once, when one begins.
    if (ripple.excursionStart < 0 && seconds >= ripple.nextExcursionAt) {
        ripple.excursionStart = seconds;
        ripple.excursionLength = Uniform(random_, 0.4, 2.5);
        double cells = Uniform(random_, 1.1, 4.3);
        double sign = Uniform(random_, 0, 1) < 0.5 ? -1.0 : 1.0;
        ripple.excursionHeight = sign * cells * kCellInSamples;
    }
    double value =
        128 + 2.0 * std::sin(2 * std::numbers::pi * ripple.frequencyHz * seconds + ripple.phase) +
        noise_(random_);
    if (ripple.excursionStart >= 0) {
        double along = (seconds - ripple.excursionStart) / ripple.excursionLength;
        if (along >= 1.0) {
            ripple.excursionStart = -1;
            ripple.nextExcursionAt = seconds + Uniform(random_, 8, 40);
        } else {
            // Half a sine wave, zero at both ends: 2 cells downwards make a height of -51.2, so
            // halfway through the centre of 128 sinks to about 77, ripple and noise aside.
            value += ripple.excursionHeight * std::sin(std::numbers::pi * along);
        }
    }
    return Clamp(value);
}

// Draws nothing, so the value depends on the time alone. With the constructor's ranges it stays
// between 110 - 50 - 12 = 48 and 146 + 50 + 12 = 208.
int32_t SimSource::tideValue(const Tide& tide, double seconds) {
    double value = tide.level +
                   tide.slowHeight *
                       std::sin(2 * std::numbers::pi * seconds / tide.slowPeriod + tide.slowPhase) +
                   tide.fastHeight *
                       std::sin(2 * std::numbers::pi * seconds / tide.fastPeriod + tide.fastPhase);
    return Clamp(value);
}

}  // namespace vx310
