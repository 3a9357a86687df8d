#pragma once

#include <optional>

namespace virelo {

// Sunrise and sunset on a day at a place, in minutes after the local
// midnight, with the sun's upper edge at the horizon and the usual
// refraction (-0.833°), by the solar position equations of NOAA's
// calculator. Nothing on a day of polar light or darkness.
struct SunTimes {
    double sunriseMinutes = 0;
    double sunsetMinutes = 0;
};

// latitude north positive, longitude east positive, degrees; utcOffsetMinutes
// the local clock's offset from UTC on that day (60 for CET, 120 for CEST).
std::optional<SunTimes> SunriseSunset(int year, int month, int day, double latitude,
                                      double longitude, int utcOffsetMinutes);

// The offset from UTC (minutes) of this machine's time zone at noon of the
// day.
int LocalUtcOffsetMinutes(int year, int month, int day);

}  // namespace virelo
