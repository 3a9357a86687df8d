#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "events/detected_event.h"
#include "events/event_shape.h"

namespace virelo {

// An event the detector has closed, with what measuring it takes: its
// samples from well before its leading edge to where the trace came back.
struct EventCandidate {
    int channel = 1;
    int64_t firstTick = 0;  // of samples[0]
    std::vector<uint8_t> samples;
    int64_t crossing = 0;  // where the smoothed trace crossed the threshold
    double baseline = 0;   // in steps
    int polarity = 1;
    int smoothing = 1;  // samples in the smoothed trace
};

// The event measured; nothing when it cannot be (it began before its
// samples) or its leading edge is gentler than the settings' least slope.
std::optional<DetectedEvent> MeasureCandidate(const EventCandidate& candidate,
                                              const DetectorSettings& settings,
                                              double samplesPerSecond, EventShapeScratch& scratch);

}  // namespace virelo
