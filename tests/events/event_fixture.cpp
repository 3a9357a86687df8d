/*
 * Makes recordings whose events are known beforehand, so that what a detector finds can be
 * compared with what was put in. A plan holds the events, the noise and the length; its samples
 * are computed in memory as doubles, rounded to integers and then handed to the recording writer
 * through a callback. Events and noise both come from seeds, so the same plan gives the same
 * samples again.
 */
#include "tests/events/event_fixture.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "tests/overview/overview_fixture.h"

namespace virelo::testing {

std::vector<vx310::SimulatedEvent> KnownEvents(uint64_t seed, int perChannel) {
    std::vector<vx310::SimulatedEvent> events;
    for (int channel = 1; channel <= 4; ++channel) {
        vx310::SimulatedEventTrain train(seed, channel);
        // The current event is copied before the train advances, so the train's first event is
        // included.
        for (int n = 0; n < perChannel; ++n, train.advance())
            events.push_back(train.current());
    }
    return events;
}

EventRecordingPlan KnownEventsPlan(uint64_t seed, int perChannel) {
    EventRecordingPlan plan;
    plan.events = KnownEvents(seed, perChannel);
    plan.seconds = SecondsToHold(plan.events);
    return plan;
}

double SecondsToHold(const std::vector<vx310::SimulatedEvent>& events) {
    double end = 0;
    for (const auto& event : events)
        end = std::max(end, event.onsetSeconds + event.lengthSeconds());
    // An empty list gives 60 seconds of noise alone.
    return end + 60;
}

std::vector<std::vector<int>> PlannedSamples(const EventRecordingPlan& plan) {
    const auto count = static_cast<size_t>(std::llround(plan.seconds * plan.rate));
    std::vector<std::vector<double>> values(4, std::vector<double>(count, plan.level));
    // One generator runs through the channels in turn, so a change in the sample count also
    // changes the noise of channels 2 to 4.
    std::mt19937_64 random(plan.noiseSeed);
    std::normal_distribution<double> noise(0.0, plan.noiseSigma);
    for (auto& channel : values) {
        for (double& value : channel)
            value += noise(random);
    }
    for (const auto& event : plan.events) {
        auto& channel = values[static_cast<size_t>(event.channel - 1)];
        // The first sample at or after the onset: at 100 per second an onset of 1.234 s starts at
        // sample 124. An onset before 0 starts at sample 0.
        const auto first =
            static_cast<size_t>(std::max(0.0, std::ceil(event.onsetSeconds * plan.rate)));
        const auto last = std::min(
            count,
            static_cast<size_t>((event.onsetSeconds + event.lengthSeconds()) * plan.rate) + 1);
        // Values are added, so events that overlap sum up. An event beyond the end of the plan
        // gives an empty range.
        for (size_t i = first; i < last; ++i)
            channel[i] += event.valueAt(static_cast<double>(i) / plan.rate - event.onsetSeconds);
    }
    std::vector<std::vector<int>> samples(4, std::vector<int>(count));
    for (size_t c = 0; c < 4; ++c) {
        // Rounded and limited only after everything is summed, so a sum of 300 is stored as 255.
        for (size_t i = 0; i < count; ++i)
            samples[c][i] = static_cast<int>(std::clamp(std::lround(values[c][i]), 0L, 255L));
    }
    return samples;
}

void WriteEventRecording(const std::string& path, const EventRecordingPlan& plan) {
    const auto samples = PlannedSamples(plan);
    WriteSyntheticRecording(
        path, LocalDateTime{2026, 6, 1, 8, 0, 0}, plan.rate,
        static_cast<int64_t>(samples[0].size()), [&](int64_t i, int channel) {
            return samples[static_cast<size_t>(channel - 1)][static_cast<size_t>(i)];
        });
}

}  // namespace virelo::testing
