// The screen pager: when a screen wraps, where its first step is drawn, and
// which record begins it.

#include "traces/screen_pager.h"

#include <gtest/gtest.h>

#include <vector>

namespace virelo {
namespace {

// Records what the pager asked to draw: 'S' for a new screen, then the x of
// each step.
struct RecordingDrawer : TraceDrawer {
    std::vector<int> stepsX;
    std::vector<size_t> screensAt;  // how many steps were drawn when each screen began
    void startNewScreen() override { screensAt.push_back(stepsX.size()); }
    void drawStep(const SampleFrame&, TraceCursor& cursor) override {
        stepsX.push_back(cursor.traceX);
    }
};

SampleStep StepOf(int64_t record) {
    return SampleStep{{}, record};
}

TEST(ScreenPager, ALiveSessionWrapsAtTheRightEdgeWithTheRecordOfTheFirstStepBeyondIt) {
    RecordingDrawer drawer;
    ScreenPager pager(&drawer);
    pager.setScreenStartRecord(1);
    pager.begin(6);
    // 12000 / 6 = 2000 steps fit; the step after the one drawn at 12000 is
    // the first of a new screen, drawn at the left edge.
    for (int n = 0; n < 2002; ++n)
        ASSERT_TRUE(pager.takeStep(StepOf(2 + n / 512)).ok());
    EXPECT_EQ(drawer.stepsX[0], 0);
    EXPECT_EQ(drawer.stepsX[2000], 12000);
    ASSERT_EQ(drawer.screensAt, std::vector<size_t>{2001});
    EXPECT_EQ(drawer.stepsX[2001], 0);
    EXPECT_EQ(pager.screenStartRecord(), 5);  // step 2001 comes from record 2 + 2001 / 512
}

TEST(ScreenPager, PlaybackStartsItsScreenOneStepInAndItIsNeverWrappedTwice) {
    struct Case {
        int xStep;
        int firstX;
    };
    // A step wider than the screen (a fraction of a sample per screen) still
    // draws one step per screen, not a second screen before it.
    for (const Case& c : {Case{6, 6}, Case{1200, 1200}, Case{24000, 24000}}) {
        RecordingDrawer drawer;
        ScreenPager pager(&drawer);
        pager.begin(c.xStep);
        pager.requestNewScreen();
        ASSERT_TRUE(pager.newScreenDue());
        pager.startScreen(6, ScreenPager::FirstStep::OneStepIn);
        ASSERT_TRUE(pager.takeStep(StepOf(6)).ok());
        EXPECT_EQ(drawer.screensAt, std::vector<size_t>{0}) << "step " << c.xStep;
        EXPECT_EQ(drawer.stepsX, std::vector<int>{c.firstX}) << "step " << c.xStep;
        EXPECT_EQ(pager.screenStartRecord(), 6);
        EXPECT_FALSE(pager.cursor().prevY[0].has_value());
    }
}

TEST(ScreenPager, ANewStepTakesEffectAtTheNextStepAndBeginForgetsAPendingScreen) {
    RecordingDrawer drawer;
    ScreenPager pager(&drawer);
    pager.begin(6);
    ASSERT_TRUE(pager.takeStep(StepOf(1)).ok());
    ASSERT_TRUE(pager.takeStep(StepOf(1)).ok());
    pager.setXStep(12);
    // The segment under way still ends where the old step put it (18); the
    // next ones are 12 apart.
    for (int n = 0; n < 3; ++n)
        ASSERT_TRUE(pager.takeStep(StepOf(1)).ok());
    EXPECT_EQ(drawer.stepsX, (std::vector<int>{0, 6, 12, 18, 30}));

    pager.requestNewScreen();
    pager.begin(6);
    EXPECT_FALSE(pager.newScreenDue());
    ASSERT_TRUE(pager.takeStep(StepOf(9)).ok());
    EXPECT_TRUE(drawer.screensAt.empty());
    EXPECT_EQ(drawer.stepsX.back(), 0);
}

}  // namespace
}  // namespace virelo
