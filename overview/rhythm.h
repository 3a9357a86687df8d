#pragma once

#include <optional>
#include <string>
#include <vector>

namespace virelo {

// One point of a channel over the days: its value (the middle of a
// minute's range) at a time in hours.
struct RhythmPoint {
    double hours = 0;
    double value = 0;
};

// The dominant period of a channel between 16 and 32 hours, from a
// Lomb-Scargle periodogram (which takes unevenly spaced points, so gaps need
// no filling); strength is the share of the variance a sine of that period
// explains (0..1).
struct Rhythm {
    double periodHours = 0;
    double strength = 0;
};

// Nothing when there are less than two days of points, the channel does not
// vary, or the best period explains less than a tenth of the variance (no
// rhythm).
std::optional<Rhythm> FindRhythm(const std::vector<RhythmPoint>& points);

// "periodo ≈ 24.1 h (forza 0.62)", or "nessun ritmo" for nothing.
std::string RhythmText(const std::optional<Rhythm>& rhythm);

// The mean day: for each minute of the day (1440), the mean of the values at
// that minute over the days that have one; nothing where none has.
std::vector<std::optional<double>> MeanDay(const std::vector<RhythmPoint>& points,
                                           double firstMidnightHours);

}  // namespace virelo
