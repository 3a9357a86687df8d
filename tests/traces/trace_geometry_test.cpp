/*
 * Checks the arithmetic that turns sampling rates, sample values and zoom into units of the trace
 * area, using tables of inputs with exact results. Nothing is drawn and the tests share no state.
 * The heights and levels fixed here are the ones behind the rows, lamps and trigger colours of the
 * display tests.
 */
#include <gtest/gtest.h>

#include "common/sample_frame.h"
#include "traces/trace_geometry.h"

namespace virelo {
namespace {

TEST(TraceGeometry, XStepIsTheTraceWidthOverOneScreenOfSamplesHalvesToEven) {
    struct Case {
        double rate, secondsPerScreen;
        int xStep;
    };
    // The step is 12000 / (rate * seconds): 100 * 20 = 2000 samples give 6, and 100 * 200 = 20000
    // give 0.6, rounded to 1.
    const Case cases[] = {
        {100, 20, 6},
        {100, 100, 1},
        {100, 200, 1},
        {100, 0.1, 1200},
        {100, 0.2, 600},
        {100, 0.4, 300},
        {100, 40, 3},
        {100, 10, 12},
        {1000, 20, 1},
        {100, 80, 2},
        // 12000 / 4800 = 2.5 and 12000 / 1600 = 7.5: halves go to the even side
        {100, 48, 2},
        {100, 16, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XStepFor(c.rate, c.secondsPerScreen), c.xStep)
            << c.rate << " per second, " << c.secondsPerScreen << " seconds per screen";
    }
}

TEST(TraceGeometry, TickPeriodRoundsHalvesToEven) {
    EXPECT_EQ(TickPeriodMs(100), 10);
    EXPECT_EQ(TickPeriodMs(3), 333);
    EXPECT_EQ(TickPeriodMs(6), 167);
    EXPECT_EQ(TickPeriodMs(1000), 1);
    EXPECT_EQ(TickPeriodMs(400), 2);   // 2.5
    // A rate above 1000 can thus give a period of 0.
    EXPECT_EQ(TickPeriodMs(2000), 0);  // 0.5
}

TEST(TraceGeometry, SampleYAndTheLevels) {
    EXPECT_EQ(SampleY(128), 3000);
    EXPECT_EQ(SampleY(0), 0);
    EXPECT_EQ(SampleY(255), 5977);
    EXPECT_EQ(SampleY(2), 47);  // 46.875
    // A sample is beyond level k from these values on (and at or below the
    // lower ones), level k being k grid cells off the centre.
    const int levels[] = {3000, 3600, 4200, 4800, 5400};
    // Level 1 is at 3600: 154 gives 3609 and is beyond it, 153 gives 3586 and is not. The mirrored
    // limit is 2400, passed by 102 at 2391 but not by 103 at 2414. Sample 128 lies exactly on
    // level 0 and is beyond it on neither side.
    const int highFrom[] = {129, 154, 180, 205, 231};
    const int lowTo[] = {127, 102, 76, 51, 25};
    for (int k = 0; k < 5; ++k) {
        EXPECT_TRUE(BeyondLevel(SampleY(highFrom[k]), levels[k])) << k;
        EXPECT_FALSE(BeyondLevel(SampleY(highFrom[k] - 1), levels[k])) << k;
        EXPECT_TRUE(BeyondLevel(SampleY(lowTo[k]), levels[k])) << k;
        EXPECT_FALSE(BeyondLevel(SampleY(lowTo[k] + 1), levels[k])) << k;
    }
}

TEST(TraceGeometry, ScaleLabelsMultiplyByAPositiveZoom) {
    EXPECT_DOUBLE_EQ(ScaleLabelsFor(20, 1).secondsPerCell, 1);
    EXPECT_DOUBLE_EQ(ScaleLabelsFor(20, 1).secondsPerScreen, 20);
    EXPECT_DOUBLE_EQ(ScaleLabelsFor(0.1, 1).secondsPerCell, 0.005);
    EXPECT_DOUBLE_EQ(ScaleLabelsFor(20, 0.5).secondsPerScreen, 10);
    // A zoom of zero or less is ignored, which leaves the labels as they are at zoom 1.
    EXPECT_DOUBLE_EQ(ScaleLabelsFor(20, 0).secondsPerCell, 1);
    EXPECT_DOUBLE_EQ(ScaleLabelsFor(20, -2).secondsPerScreen, 20);
}

}  // namespace
}  // namespace virelo
