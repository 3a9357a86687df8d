#pragma once

#include <string>
#include <vector>

#include "device/simulated_events.h"
#include "events/detected_event.h"

namespace virelo {

// A detection checked against the events known to be in the recording.
struct TruthComparison {
    struct Match {
        size_t known = 0;           // index in the known events
        size_t detected = 0;        // index in the detected ones
        double onsetError = 0;      // detected - known, seconds
        double amplitudeError = 0;  // detected / known - 1
    };
    std::vector<Match> matches;
    size_t known = 0;
    size_t detected = 0;
    double precision() const { return detected ? double(matches.size()) / double(detected) : 1; }
    double recall() const { return known ? double(matches.size()) / double(known) : 1; }
    // Of the matches' absolute onset errors, in seconds (0 without matches).
    double medianOnsetError() const;
    double largestOnsetError() const;
    double medianAmplitudeError() const;  // of the absolute relative errors
};

// Pairs each known event with the detected event of its channel whose onset
// lies nearest to it, within the known event's rise before it and until
// its peak after it, each used once; a detection of the other direction is
// not a match.
TruthComparison CompareWithTruth(const std::vector<DetectedEvent>& detected,
                                 const std::vector<vx310::SimulatedEvent>& known, double voltRange);

// The comparison as the command line prints it: "precisione", "richiamo",
// the onset errors in seconds and samples, the amplitude error in percent.
std::string TruthReport(const TruthComparison& comparison, double samplesPerSecond);

}  // namespace virelo
