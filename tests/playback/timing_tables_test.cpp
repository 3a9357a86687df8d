/*
 * Walks the playback tables through the same stepping functions and compares the values met at
 * each stop. A step gives the next position or nothing at the end of the table, and that empty
 * result is what ends the loops.
 */
#include <gtest/gtest.h>

#include "playback/timing_tables.h"
#include "traces/trace_geometry.h"

namespace virelo {
namespace {

TEST(TimingTables, SecondsPerScreenFromTheStartPositionBothWays) {
    int position = kSecondsPerScreenStartPosition;
    std::vector<double> upwards;
    // Entry 0 of the table holds the last valid position, not a number of seconds.
    while (auto next = StepPosition(position, +1, static_cast<int>(kSecondsPerScreenTable[0]))) {
        position = *next;
        upwards.push_back(kSecondsPerScreenTable[static_cast<size_t>(position)]);
    }
    EXPECT_EQ(upwards, (std::vector<double>{40, 100, 200}));
    std::vector<double> downwards;
    // Begins where the upward walk ended, at 11, so ten steps reach position 1.
    while (auto next = StepPosition(position, -1, 11)) {
        position = *next;
        downwards.push_back(kSecondsPerScreenTable[static_cast<size_t>(position)]);
    }
    EXPECT_EQ(downwards.back(), 0.1);
    EXPECT_EQ(downwards.size(), 10u);
    // At 100 samples per second the table gives these steps.
    const int xSteps[] = {1200, 600, 300, 120, 60, 30, 12, 6, 3, 1, 1};
    for (int p = 1; p <= 11; ++p) {
        // The step does not fall below 1: 200 seconds would give 0.6.
        EXPECT_EQ(XStepFor(100, kSecondsPerScreenTable[static_cast<size_t>(p)]), xSteps[p - 1])
            << p;
    }
}

TEST(TimingTables, ZoomAndSpeedLimits) {
    EXPECT_EQ(kZoomTable[kZoomStartPosition], 1);
    EXPECT_EQ(StepPosition(kZoomStartPosition, -1, 17), 1);
    EXPECT_EQ(StepPosition(1, -1, 17), std::nullopt);
    EXPECT_EQ(StepPosition(17, +1, 17), std::nullopt);
    EXPECT_EQ(kZoomTable[17], 1000);

    struct Case {
        double speed;
        std::optional<double> slower, faster;
    };
    // Slowing down is judged by the present speed: 8 is refused, yet 7.5 still goes to 8.5.
    const Case cases[] = {
        {8, std::nullopt, 7},   {0, 1, std::nullopt}, {0.5, 1.5, std::nullopt}, {4, 5, 3},
        {20, std::nullopt, 19}, {7.5, 8.5, 6.5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SlowerSpeed(c.speed), c.slower) << c.speed;
        EXPECT_EQ(FasterSpeed(c.speed), c.faster) << c.speed;
    }
}

}  // namespace
}  // namespace virelo
