#pragma once

// Recordings with electrical events of known shape over noise.

#include <cstdint>
#include <string>
#include <vector>

#include "device/simulated_events.h"

namespace virelo::testing {

struct EventRecordingPlan {
    double rate = 100;
    double seconds = 600;
    double noiseSigma = 1.5;  // in sample units
    uint64_t noiseSeed = 7;
    double level = 128;
    std::vector<vx310::SimulatedEvent> events;
};

// The first perChannel events of each channel of the simulation's trains
// for seed, and the seconds a recording needs to hold them all with a
// quiet minute after.
std::vector<vx310::SimulatedEvent> KnownEvents(uint64_t seed, int perChannel);
double SecondsToHold(const std::vector<vx310::SimulatedEvent>& events);
// A plan of those events, long enough to hold them.
EventRecordingPlan KnownEventsPlan(uint64_t seed, int perChannel);

// The value of channel 1..4 at sample i of the plan: level, noise and the
// channel's events, rounded and kept within 0..255.
std::vector<std::vector<int>> PlannedSamples(const EventRecordingPlan& plan);

// Writes the plan as a recording (started on 1 June 2026 at 08:00).
void WriteEventRecording(const std::string& path, const EventRecordingPlan& plan);

}  // namespace virelo::testing
