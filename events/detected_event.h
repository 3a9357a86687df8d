#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace virelo {

// What an electrical event looks like: fast (an action potential: a quick,
// all-or-none spike) or slow (a variation potential: a slow, large
// deflection after a wound or a burn).
enum class EventKind { Fast, Slow };

// The kind as the events' CSV file writes it: "fast" or "slow".
std::string_view EventKindKey(EventKind kind);
std::optional<EventKind> EventKindFromKey(std::string_view key);
// The kind as the window and the annotations show it.
std::string_view EventKindCaption(EventKind kind);

// How the detector works on one channel. Times in seconds, levels in volts
// (a sample s reads as voltRange / 256 × s volts).
struct DetectorSettings {
    double baselineSeconds = 60;             // the running median's window, before each sample
    double thresholdNoise = 4;               // the threshold as a multiple of the robust noise...
    double thresholdVolts = 0;               // ...or, when above 0, in volts
    double minSlopeVoltsPerSecond = 0.0005;  // of the leading edge
    double refractorySeconds = 2;   // a crossing this soon after a return belongs to the event
    double fastMaxRiseSeconds = 5;  // fast: rise (10-90 %) at most this...
    double fastMaxHalfWidthSeconds = 30;  // ...and duration at half amplitude at most this
    double longestEventSeconds = 1800;    // a deflection longer than this is a shift of level
    double voltRange = 6;
};

// Why the settings cannot be used, in the user's words; nothing when they
// can.
std::optional<std::string> CheckDetectorSettings(const DetectorSettings& settings);

// One event on one channel. Ticks count from the recording's first sample
// (a gap moves the later samples on); seconds are ticks / rate.
struct DetectedEvent {
    int channel = 1;  // 1..4
    EventKind kind = EventKind::Fast;
    int64_t onsetTick = 0;  // where the leading edge leaves the baseline
    int64_t peakTick = 0;
    double onsetSeconds = 0;
    double peakSeconds = 0;
    double amplitudeVolts = 0;    // from the baseline, negative for a downward event
    double riseSeconds = 0;       // from 10 % to 90 % of the amplitude
    double halfWidthSeconds = 0;  // between the crossings of half the amplitude
    int64_t onsetRecord = 0;      // the file's record holding the onset sample (2 up); 0: not known

    bool operator==(const DetectedEvent&) const = default;
};

}  // namespace virelo
