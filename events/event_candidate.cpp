/*
 * Turns a closed candidate into an event by measuring its shape in steps and samples, then
 * converting to volts, ticks and seconds.
 */
#include "events/event_candidate.h"

#include <cmath>

namespace virelo {

std::optional<DetectedEvent> MeasureCandidate(const EventCandidate& candidate,
                                              const DetectorSettings& settings,
                                              double samplesPerSecond, EventShapeScratch& scratch) {
    const auto shape = MeasureEvent(candidate.samples, candidate.baseline, candidate.polarity,
                                    candidate.crossing, candidate.smoothing, scratch);
    if (!shape)
        return std::nullopt;
    const double stepVolts = settings.voltRange / 256.0;
    const double rate = samplesPerSecond;
    // The slope is in steps per sample along the event's polarity, so downward events pass the
    // same test. With a 6 V range at 100 samples per second, 0.01 steps per sample is about 0.023
    // V/s.
    if (shape->slope * stepVolts * rate < settings.minSlopeVoltsPerSecond)
        return std::nullopt;
    DetectedEvent event;
    event.channel = candidate.channel;
    event.onsetTick = candidate.firstTick + std::llround(shape->onset);
    event.peakTick = candidate.firstTick + shape->peak;
    // Taken from the rounded tick, so that tick and seconds agree.
    event.onsetSeconds = static_cast<double>(event.onsetTick) / rate;
    event.peakSeconds = static_cast<double>(event.peakTick) / rate;
    event.amplitudeVolts = candidate.polarity * shape->amplitude * stepVolts;
    event.riseSeconds = shape->rise / rate;
    event.halfWidthSeconds = shape->halfWidth / rate;
    // Both limits are inclusive, and exceeding either one makes the event slow.
    event.kind = event.riseSeconds <= settings.fastMaxRiseSeconds &&
                         event.halfWidthSeconds <= settings.fastMaxHalfWidthSeconds
                     ? EventKind::Fast
                     : EventKind::Slow;
    return event;
}

}  // namespace virelo
