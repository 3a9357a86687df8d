// The rhythm's period and the night's hours, against known answers.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "overview/rhythm.h"
#include "overview/sun_times.h"

namespace virelo {
namespace {

// A point a minute over `days`, a sine of `period` hours with noise, less
// the hours in [gapFrom, gapTo).
std::vector<RhythmPoint> Signal(double period, double amplitude, double noise, double days,
                                double gapFrom = -1, double gapTo = -1) {
    // The fixed seed makes every call draw the same noise, so a failing period can be reproduced.
    std::mt19937 random(7);
    std::normal_distribution<double> jitter(0, noise);
    std::vector<RhythmPoint> points;
    for (double minutes = 0; minutes < days * 1440; minutes += 1) {
        const double hours = minutes / 60;
        // With both bounds left at -1 nothing is skipped, since hours starts at 0. The upper bound
        // is excluded.
        if (hours >= gapFrom && hours < gapTo)
            continue;
        points.push_back(
            {hours, 128 + amplitude * std::sin(2 * M_PI * hours / period) + jitter(random)});
    }
    return points;
}

// Six days give 8640 points, and the hole from hour 50 to 62 removes 720 of them. The found period
// may miss by 0.2 h, which is 12 minutes.
TEST(Rhythm, ThePeriodOfADailyRhythmIsFoundThroughNoiseAndAGap) {
    for (double period : {24.0, 22.5, 25.3}) {
        std::optional<Rhythm> found = FindRhythm(Signal(period, 40, 25, 6, 50, 62));
        ASSERT_TRUE(found) << period;
        EXPECT_NEAR(found->periodHours, period, 0.2) << period;
        EXPECT_GT(found->strength, 0.3);
    }
    EXPECT_FALSE(FindRhythm(Signal(24, 0, 0, 6))) << "a flat signal";
    EXPECT_FALSE(FindRhythm(Signal(24, 0, 20, 6))) << "noise alone";
    // The sine is strong and the noise small here, so only the short span can be the reason for
    // finding nothing.
    EXPECT_FALSE(FindRhythm(Signal(24, 40, 2, 1.5))) << "less than two days";
    // 24.06 rounds up to 24.1, while 0.615 is stored as a double slightly below that value and so
    // prints as 0.61.
    EXPECT_EQ(RhythmText(Rhythm{24.06, 0.615}), "periodo \xE2\x89\x88 24.1 h (forza 0.61)");
    EXPECT_EQ(RhythmText(std::nullopt), "nessun ritmo");
}

TEST(Rhythm, TheMeanDayAveragesEachMinuteOverTheDays) {
    std::vector<RhythmPoint> points;
    for (int day = 0; day < 3; ++day) {
        points.push_back({day * 24 + 6.0, 100.0 + day});  // 06:00
        points.push_back({day * 24 + 18.5, 50.0});        // 18:30
    }
    // Hour 6.0 is minute 360, where 100, 101 and 102 average to 101. Hour 18.5 is minute 1110. A
    // minute without points stays an empty optional.
    const auto mean = MeanDay(points, 0);
    ASSERT_EQ(mean.size(), 1440u);
    EXPECT_DOUBLE_EQ(*mean[360], 101);
    EXPECT_DOUBLE_EQ(*mean[1110], 50);
    EXPECT_FALSE(mean[0]);
}

// Published sunrise and sunset times (to the minute) for a few places and
// days; the computed ones lie within two minutes.
TEST(SunTimes, SunriseAndSunsetAgreeWithPublishedTimes) {
    // The offset is in minutes, east positive, so 660 is eleven hours. Times have no leading zero,
    // because 0443 would be an octal number.
    const struct {
        const char* place;
        int year, month, day;
        double latitude, longitude;
        int offset;
        int sunrise, sunset;  // hhmm
    } cases[] = {
        {"London, winter solstice", 2026, 12, 21, 51.5074, -0.1278, 0, 804, 1553},
        {"London, summer solstice", 2026, 6, 21, 51.5074, -0.1278, 60, 443, 2121},
        {"Rome, summer solstice", 2026, 6, 21, 41.9028, 12.4964, 120, 535, 2048},
        {"Sydney, December solstice", 2026, 12, 21, -33.8688, 151.2093, 660, 541, 2005},
    };
    for (const auto& c : cases) {
        std::optional<SunTimes> sun =
            SunriseSunset(c.year, c.month, c.day, c.latitude, c.longitude, c.offset);
        ASSERT_TRUE(sun) << c.place;
        // Splits hhmm into minutes after midnight: 804 gives 8 * 60 + 4 = 484.
        EXPECT_NEAR(sun->sunriseMinutes, c.sunrise / 100 * 60 + c.sunrise % 100, 2) << c.place;
        EXPECT_NEAR(sun->sunsetMinutes, c.sunset / 100 * 60 + c.sunset % 100, 2) << c.place;
    }
    // When the sun does not cross the horizon that day, the result is empty.
    EXPECT_FALSE(SunriseSunset(2026, 12, 21, 69.65, 18.96, 60)) << "Tromsø: polar night";
    EXPECT_FALSE(SunriseSunset(2026, 6, 21, 69.65, 18.96, 120)) << "Tromsø: midnight sun";
}

}  // namespace
}  // namespace virelo
