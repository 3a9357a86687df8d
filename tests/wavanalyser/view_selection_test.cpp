// Selecting with the mouse, the analysis size, and the ranges that zoom and
// play use.

#include <gtest/gtest.h>

#include "wavanalyser/view_selection.h"

namespace virelo::testing {
namespace {

// In twips. Over a view of one second, 1004 twips are 100 ms, which keeps the expected times
// round.
constexpr double kViewWidth = 10040;

// A whole 8000-frame file of one second, as a viewer shows it after loading.
SelectionModel LoadedModel(int64_t frames = 8000, double seconds = 1.0) {
    // The view is given as first frame, frame count, seconds and start in ms. The selection is
    // start and end in ms, whether the table has values, then first and last frame.
    SelectionModel model(kViewWidth);
    model.setView({0, frames, seconds, 0});
    model.setSelection({0, static_cast<int64_t>(seconds * 1000), false, 0, 0});
    return model;
}

// The result is kept between 32 and 32768. An exact power of two drops to the one below, so 64
// gives 32 while 65 gives 64; a total of 1 still gives 32.
TEST(AnalysisSize, PowerOfTwoStrictlyBelowTheSelection) {
    const std::pair<int64_t, int> cases[] = {
        {1, 32},
        {20, 32},
        {32, 32},
        {33, 32},
        {64, 32},
        {65, 64},
        {128, 64},
        {129, 128},
        {1000, 512},
        {40000, 32768},
        {32768, 16384},
        {32769, 32768},
        {5000000000, 32768},
    };
    for (auto [total, size] : cases)
        EXPECT_EQ(AnalysisSize(total), size) << total;
    // Without a total there is no size, rather than the minimum of 32.
    EXPECT_FALSE(AnalysisSize(std::nullopt).has_value());
}

TEST(Selection, PressAndReleaseSelectsToTheEndOfTheView) {
    SelectionModel model = LoadedModel();
    EXPECT_TRUE(model.press(MouseButton::Left, PictureSurface::Left, 5020));
    model.release();
    const Selection& s = model.selection();
    EXPECT_TRUE(s.inTable);
    EXPECT_EQ(s.beginning, 3999);  // integer part of 5020 * 7999 / 10040
    EXPECT_EQ(s.end, 7999);
    // Both ends are included: 7999 - 3999 + 1.
    EXPECT_EQ(s.total(), 4001);
    EXPECT_EQ(s.startMs, 500);
    EXPECT_EQ(s.endMs, 1000);
    EXPECT_TRUE(model.strip().shown);
    EXPECT_EQ(model.strip().left, 5020);
    // A click without a drag leaves a strip of no width, although the table runs to the end of the
    // view.
    EXPECT_EQ(model.strip().width, 0);
}

TEST(Selection, TheRightChannelStartsOneTooButNotItsHighlight) {
    SelectionModel model = LoadedModel();
    EXPECT_TRUE(model.press(MouseButton::Left, PictureSurface::Right, 1004));
    EXPECT_EQ(model.selection().startMs, 100);
    // A press taken here would have moved the start to 300 ms; it is refused and the earlier start
    // stays.
    EXPECT_FALSE(model.press(MouseButton::Left, PictureSurface::RightHighlight, 3012));
    EXPECT_EQ(model.selection().startMs, 100);
}

TEST(Selection, LeftDragMovesTheEndOnlyRightOfTheStart) {
    SelectionModel model = LoadedModel();
    model.press(MouseButton::Left, PictureSurface::Left, 2008);
    // The two flags say whether the left and the right button are held. Position 4016 is 0.4 of
    // the width: 400 ms, and 4016 * 7999 / 10040 = 3199.6, cut to frame 3199.
    EXPECT_TRUE(model.drag(true, false, 4016));
    EXPECT_EQ(model.strip().width, 2008);
    EXPECT_EQ(model.selection().endMs, 400);
    EXPECT_EQ(model.selection().end, 3199);
    EXPECT_FALSE(model.drag(true, false, 1000)) << "left of the start";
    EXPECT_EQ(model.selection().endMs, 400);
    EXPECT_TRUE(model.drag(true, false, 20000)) << "past the picture: its right edge";
    EXPECT_EQ(model.strip().right(), kViewWidth);
    EXPECT_EQ(model.selection().end, 7999);
    EXPECT_EQ(model.selection().endMs, 1000);
}

// Right button: which edge a press grabs, and where a drag leaves the strip.
TEST(Selection, RightButtonMovesTheEdgeNearThePress) {
    struct Case {
        const char* name;
        double left, right;  // the selection, made with the left button
        PictureSurface surface;
        double pressX, dragX;
        double wantLeft, wantRight;
    };
    // On the bare picture a press 40 twips outside an edge grabs it and one 60 twips outside does
    // not; with a selection only 30 wide, even 20 twips is refused. On the highlight, presses 50
    // and 100 twips inside an edge grab it, but the middle of a wide strip grabs nothing. In a
    // strip 90 wide the first third, 30 twips, takes the left edge and the press at 40 takes the
    // right one. A drag that would bring the edges nearer than 50 twips is ignored, not clamped:
    // 5960 against 6000 leaves the left edge at 3000.
    const Case cases[] = {
        {"left of the left edge", 3000, 6000, PictureSurface::Left, 2960, 2000, 2000, 6000},
        {"right of the right edge", 3000, 6000, PictureSurface::Left, 6040, 7000, 3000, 7000},
        {"too far left", 3000, 6000, PictureSurface::Left, 2940, 2000, 3000, 6000},
        {"too far right", 3000, 6000, PictureSurface::Left, 6060, 7000, 3000, 6000},
        {"narrow selection on the picture", 3000, 3030, PictureSurface::Left, 2980, 2000, 3000,
         3030},
        {"inside, near the left edge", 3000, 6000, PictureSurface::LeftHighlight, 3050, 1000, 1000,
         6000},
        {"inside, near the right edge", 3000, 6000, PictureSurface::LeftHighlight, 5900, 9000, 3000,
         9000},
        {"inside, the middle", 3000, 6000, PictureSurface::LeftHighlight, 4500, 9000, 3000, 6000},
        {"narrow strip, left third", 3000, 3090, PictureSurface::LeftHighlight, 3020, 2500, 2500,
         3090},
        {"narrow strip, right part", 3000, 3090, PictureSurface::LeftHighlight, 3040, 5000, 3000,
         5000},
        {"left edge kept 50 twips from the right", 3000, 6000, PictureSurface::Left, 2990, 5960,
         3000, 6000},
        {"right edge kept 50 twips from the left", 3000, 6000, PictureSurface::Left, 6010, 3040,
         3000, 6000},
        {"left edge dragged off the picture", 3000, 6000, PictureSurface::Left, 2990, -500, 0,
         6000},
        {"right channel picture: nothing", 3000, 6000, PictureSurface::Right, 2990, 1000, 3000,
         6000},
    };
    for (const Case& c : cases) {
        SelectionModel model = LoadedModel();
        // The selection is made through the same left-button path as a user's, so the right button
        // starts from a real strip and filled table.
        model.press(MouseButton::Left, PictureSurface::Left, c.left);
        model.drag(true, false, c.right);
        model.release();
        model.press(MouseButton::Right, c.surface, c.pressX);
        model.drag(false, true, c.dragX);
        EXPECT_EQ(model.strip().left, c.wantLeft) << c.name;
        EXPECT_EQ(model.strip().right(), c.wantRight) << c.name;
        // The table follows the strip.
        EXPECT_EQ(model.selection().beginning, model.frameAt(c.wantLeft)) << c.name;
        EXPECT_EQ(model.selection().startMs, model.timeAt(c.wantLeft)) << c.name;
        EXPECT_EQ(model.selection().end, model.frameAt(c.wantRight)) << c.name;
        EXPECT_EQ(model.selection().endMs, model.timeAt(c.wantRight)) << c.name;
        model.release();
        // Holds for the cases that grabbed nothing as well: no edge stays held after the release.
        EXPECT_FALSE(model.movingEdge()) << c.name;
    }
}

TEST(Selection, CancelSelectsTheWholeView) {
    SelectionModel model = LoadedModel(16000, 2.0);
    // A zoomed view inside a longer file: 501 frames from frame 1000, which is 125 ms at 8000 Hz.
    // Results must be offset by that start.
    model.setView({1000, 501, 501 / 8000.0, 125});
    model.selectWholeView();
    EXPECT_FALSE(model.selection().inTable) << "no table values yet: only the times";
    EXPECT_EQ(model.selection().startMs, 125);
    EXPECT_EQ(model.selection().endMs, 188);  // 125 + 62.625
    // The press fills the table, so selecting the whole view now has to set frames as well: 1000
    // to 1000 + 501 - 1 = 1500.
    model.press(MouseButton::Left, PictureSurface::Left, 5000);
    model.selectWholeView();
    EXPECT_FALSE(model.strip().shown);
    EXPECT_EQ(model.selection().beginning, 1000);
    EXPECT_EQ(model.selection().end, 1500);
    EXPECT_EQ(model.selection().total(), 501);
}

TEST(Selection, AnEmptyViewCannotBeSelected) {
    // With no frames there is no position to map to a frame, so the press is refused and the table
    // stays empty.
    SelectionModel model = LoadedModel(0, 0);
    EXPECT_FALSE(model.press(MouseButton::Left, PictureSurface::Left, 100));
    EXPECT_FALSE(model.selection().inTable);
}

TEST(Zoom, TotalPlusOneFramesFromBeginning) {
    // Frames 1000 to 1499 are 500 frames, yet the zoomed view holds 501, one more than the total.
    const Selection selection{125, 188, true, 1000, 1499};
    ViewRange view = ZoomedView(selection, 8000, 8000);
    EXPECT_EQ(view.firstFrame, 1000);
    EXPECT_EQ(view.frames, 501);
    EXPECT_DOUBLE_EQ(view.seconds, 501 / 8000.0);
    EXPECT_EQ(view.startMs, 125);
    // A selection that reaches the last frame never reads past the file.
    ViewRange atEnd = ZoomedView({900, 1000, true, 7200, 7999}, 8000, 8000);
    // 7200 to 7999 is 800 frames. The extra one would be frame 8000, past the last, so the count
    // is cut to 8000 - 7200.
    EXPECT_EQ(atEnd.frames, 800);
}

TEST(PlayFrames, MillisecondsToFrames) {
    struct Case {
        int64_t startMs, endMs;
        uint32_t rate;
        int64_t fileFrames;
        int64_t first, count;
    };
    // Start and end become frames and are kept inside the file. From 900 ms at 8000 Hz the first
    // frame is 7200, and only 800 of the 2400 frames asked for remain. A start of -20 ms becomes
    // frame 0, and the count runs from there to 10 ms: 80 frames, not 240. At 11025 Hz, 1 ms is
    // 11.025 frames, taken as 11.
    const Case cases[] = {
        {0, 1000, 8000, 8000, 0, 8000},   {1000, 2000, 44100, 132300, 44100, 44100},
        {250, 260, 8000, 8000, 2000, 80}, {900, 1200, 8000, 8000, 7200, 800},
        {500, 500, 8000, 8000, 4000, 0},  {-20, 10, 8000, 8000, 0, 80},
        {1, 2, 11025, 100000, 11, 11},
    };
    for (const Case& c : cases) {
        FrameRange r = PlayFrames(c.startMs, c.endMs, c.rate, c.fileFrames);
        EXPECT_EQ(r.first, c.first) << c.startMs;
        EXPECT_EQ(r.count, c.count) << c.startMs;
    }
}

}  // namespace
}  // namespace virelo::testing
