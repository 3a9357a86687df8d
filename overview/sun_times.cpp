/*
 * Computes sunrise and sunset for a date and place from a closed-form solar position, and reads
 * this machine's clock offset for a date. SunriseSunset turns the date into a Julian day, solves
 * each event in UTC minutes by repeated calls to PositionAt, and adds the caller's offset last.
 * LocalUtcOffsetMinutes stands apart: it gives an offset that a caller can pass in.
 */
#include "overview/sun_times.h"

#include <cmath>
#include <ctime>

namespace virelo {
namespace {

constexpr double kPi = 3.14159265358979323846;
double Radians(double degrees) {
    return degrees * kPi / 180;
}
double Degrees(double radians) {
    return radians * 180 / kPi;
}

// Julian day of the date at 0 h UT.
double JulianDay(int year, int month, int day) {
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counted year. 1 January 2000 gives 2452653 + 428 + 1 - 13 - 1524.5 =
    // 2451544.5.
    if (month <= 2) {
        year -= 1;
        month += 12;
    }
    const int a = year / 100;
    const int b = 2 - a + a / 4;
    return std::floor(365.25 * (year + 4716)) + std::floor(30.6001 * (month + 1)) + day + b -
           1524.5;
}

struct SolarPosition {
    double declination;     // radians
    double equationOfTime;  // minutes
};

SolarPosition PositionAt(double julianDay) {
    // Julian centuries since noon of 1 January 2000, the unit the polynomials below expect.
    const double t = (julianDay - 2451545.0) / 36525.0;
    const double meanLongitude = std::fmod(280.46646 + t * (36000.76983 + 0.0003032 * t), 360.0);
    const double meanAnomaly = 357.52911 + t * (35999.05029 - 0.0001537 * t);
    const double eccentricity = 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
    const double m = Radians(meanAnomaly);
    const double centre = std::sin(m) * (1.914602 - t * (0.004817 + 0.000014 * t)) +
                          std::sin(2 * m) * (0.019993 - 0.000101 * t) + std::sin(3 * m) * 0.000289;
    const double trueLongitude = meanLongitude + centre;
    const double omega = 125.04 - 1934.136 * t;
    const double apparentLongitude = trueLongitude - 0.00569 - 0.00478 * std::sin(Radians(omega));
    const double meanObliquity =
        23.0 + (26.0 + (21.448 - t * (46.815 + t * (0.00059 - t * 0.001813))) / 60.0) / 60.0;
    const double obliquity = meanObliquity + 0.00256 * std::cos(Radians(omega));
    const double declination =
        std::asin(std::sin(Radians(obliquity)) * std::sin(Radians(apparentLongitude)));
    const double y = std::pow(std::tan(Radians(obliquity) / 2), 2);
    const double l0 = Radians(meanLongitude);
    const double equation = y * std::sin(2 * l0) - 2 * eccentricity * std::sin(m) +
                            4 * eccentricity * y * std::sin(m) * std::cos(2 * l0) -
                            0.5 * y * y * std::sin(4 * l0) -
                            1.25 * eccentricity * eccentricity * std::sin(2 * m);
    // The equation is an angle in radians; the sky turns one degree in 4 minutes.
    return {declination, 4 * Degrees(equation)};
}

// The UTC minute of sunrise (rising) or sunset on the day, refined twice
// with the sun's position at the event itself.
std::optional<double> EventUtcMinutes(double julianDay, double latitude, double longitude,
                                      bool rising) {
    double minutes = 720;
    for (int pass = 0; pass < 3; ++pass) {
        const SolarPosition sun = PositionAt(julianDay + minutes / 1440.0);
        const double lat = Radians(latitude);
        const double cosHourAngle =
            std::cos(Radians(90.833)) / (std::cos(lat) * std::cos(sun.declination)) -
            std::tan(lat) * std::tan(sun.declination);
        // Above 1 the sun stays below the horizon all day, below -1 it stays above; acos has no
        // result for either.
        if (cosHourAngle < -1 || cosHourAngle > 1)
            return std::nullopt;
        const double hourAngle = Degrees(std::acos(cosHourAngle)) * (rising ? 1 : -1);
        // At longitude 15, hour angle 90 and a zero equation of time, sunrise is 720 - 420 = 300
        // (05:00 UTC) and sunset 720 + 300 = 1020 (17:00). The result is not wrapped into one day.
        minutes = 720 - 4 * (longitude + hourAngle) - sun.equationOfTime;
    }
    return minutes;
}

}  // namespace

std::optional<SunTimes> SunriseSunset(int year, int month, int day, double latitude,
                                      double longitude, int utcOffsetMinutes) {
    const double julianDay = JulianDay(year, month, day);
    std::optional<double> rise = EventUtcMinutes(julianDay, latitude, longitude, true);
    std::optional<double> set = EventUtcMinutes(julianDay, latitude, longitude, false);
    if (!rise || !set)
        return std::nullopt;
    return SunTimes{*rise + utcOffsetMinutes, *set + utcOffsetMinutes};
}

int LocalUtcOffsetMinutes(int year, int month, int day) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = 12;
    // A negative flag makes mktime work out whether summer time applies on that date.
    parts.tm_isdst = -1;
    const std::time_t moment = std::mktime(&parts);
    std::tm local{};
    localtime_r(&moment, &local);
    return static_cast<int>(local.tm_gmtoff / 60);
}

}  // namespace virelo
