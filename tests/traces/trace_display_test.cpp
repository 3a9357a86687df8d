// The grid and the traces, checked on the pixels of the drawing surfaces.

#include <gtest/gtest.h>

#include "common/vb_colour.h"
#include "traces/trace_display.h"
#include "traces/trace_geometry.h"

namespace virelo {
namespace {

// The byte order is blue, green, red from the high byte down, so 0x00FFFF has full green and red
// and no blue: yellow.
constexpr uint32_t kYellow = 0x00FFFF;
constexpr uint32_t kWhite = 0xFFFFFF;

QRgb Rgb(uint32_t vbColour) {
    return FromVbColour(vbColour).rgb();
}

class TraceDisplayTest : public ::testing::Test {
  protected:
    // The trace surfaces hold 12000 by 6000 units in 853 by 200 pixels, about 14 units to a pixel
    // across and 30 down. Checked points therefore need to lie well away from lines they are not
    // about.
    TraceDisplayTest()
        : panel_(QSize(933, 253), kPanelScaleWidth, kPanelScaleHeight, Qt::black),
          trace_(QSize(853, 200), kTraceWidth, kTraceHeight, FromVbColour(vbcolour::kDarkGreen)),
          panel34_(QSize(933, 253), kPanelScaleWidth, kPanelScaleHeight, Qt::black),
          trace34_(QSize(853, 200), kTraceWidth, kTraceHeight, FromVbColour(vbcolour::kDarkGreen)),
          display_({panel_, trace_, 0}, {panel34_, trace34_, 0}, lamps_) {
        cursor_.reset(6);
    }

    QRgb tracePixel(double x, double y) {
        QPoint p = trace_.pixelAt(x, y);
        return trace_.image().pixel(p);
    }
    QRgb trace34Pixel(double x, double y) {
        QPoint p = trace34_.pixelAt(x, y);
        return trace34_.image().pixel(p);
    }
    // A channel left at 128 sits on the centre line, 3000 units up, and so passes no level.
    SampleFrame frame(int c1, int c2 = 128, int c3 = 128, int c4 = 128) {
        SampleFrame f{};
        f[ChannelPosition(1)] = c1;
        f[ChannelPosition(2)] = c2;
        f[ChannelPosition(3)] = c3;
        f[ChannelPosition(4)] = c4;
        return f;
    }
    // Channels 1 and 3 draw in the ripple colour and 2 and 4 in the tide colour, so yellow or
    // white tells which of a pair drew a pixel. only(0) matches no channel and turns all four off.
    StepSettings only(int channel) {
        StepSettings s;
        s.channelEnabled = {channel == 1, channel == 2, channel == 3, channel == 4};
        s.rippleColour = kYellow;
        s.tideColour = kWhite;
        return s;
    }
    // One step as the screen pager takes it: drawn, then the cursor moves on.
    void step(const SampleFrame& f, const StepSettings& s) {
        // Drawing comes first because the segment runs from traceX to traceXNext, and advance()
        // moves both on.
        display_.drawSampleStep(f, s, cursor_);
        cursor_.advance();
    }
    // Steps a constant frame until TraceX reaches x.
    void stepTo(int x, const SampleFrame& f, const StepSettings& s) {
        // From 0 to 600 at 6 units a step is 100 segments. A cursor already at x or past it draws
        // nothing.
        while (cursor_.traceX < x)
            step(f, s);
    }

    // The display is built from the lamps and the surfaces, so it has to stay declared after them.
    TraceCursor cursor_;
    AlertLamps lamps_;
    CanvasImage panel_, trace_, panel34_, trace34_;
    TraceDisplay display_;
};

TEST_F(TraceDisplayTest, GridLinesTicksCentreLineBorderAndLabels) {
    display_.drawGrid();
    const QRgb grid = Rgb(vbcolour::kGridColour);
    const QRgb blue = Rgb(vbcolour::kBlue);
    const QRgb red = Rgb(vbcolour::kRed);
    const QRgb background = Rgb(vbcolour::kDarkGreen);
    // Lines are 600 units apart. Row 900 lies midway between the horizontal lines at 600 and 1200,
    // so only vertical lines can colour it.
    for (int x = 600; x < 12000; x += 600) {
        EXPECT_EQ(tracePixel(x, 900), grid) << "vertical line at x " << x;
        EXPECT_EQ(tracePixel(x + 300, 900), background) << "between lines at x " << x + 300;
    }
    for (int y = 600; y < 6000; y += 600) {
        if (y == 3000)
            continue;
        // Column 4500 is midway between the vertical lines at 4200 and 4800. The row at 3000 is
        // skipped above because the centre line there is blue.
        EXPECT_EQ(tracePixel(4500, y), grid) << "horizontal line at y " << y;
    }
    EXPECT_EQ(tracePixel(4500, 3000), blue);
    // Both ticks stand on vertical grid lines, hence the grid colour again at 5500, above their
    // upper end at 5800.
    EXPECT_EQ(tracePixel(3000, 5900), red);
    EXPECT_EQ(tracePixel(9000, 5900), red);
    EXPECT_EQ(tracePixel(3000, 5500), grid);   // the tick stops 200 units up
    EXPECT_EQ(tracePixel(0, 4500), blue);      // left border
    EXPECT_EQ(tracePixel(12000, 4500), blue);  // right border
    EXPECT_EQ(tracePixel(4500, 0), blue);
    EXPECT_EQ(tracePixel(4500, 6000), blue);

    // On the panel: the red scale bar and some green text at the right.
    QPoint bar = panel_.pixelAt(330, kPanelScaleHeight - 400);
    EXPECT_EQ(panel_.image().pixel(bar), red);
    bool green = false;
    const QImage& panel = panel_.image();
    // The shape and smoothing of text depend on the font, so a clearly green pixel anywhere in the
    // top 20 rows is enough.
    for (int x = panel_.pixelAt(12200, 0).x(); x < panel.width(); ++x) {
        for (int y = 0; y < 20; ++y) {
            QColor c = QColor::fromRgb(panel.pixel(x, y));
            green |= c.green() > 150 && c.red() < 60 && c.blue() < 60;
        }
    }
    EXPECT_TRUE(green) << "the \"+1\" label";
}

TEST_F(TraceDisplayTest, SampleSteps) {
    struct Case {
        const char* what;
        int sample;
        int y;  // after the mirror
        int lampsLit;
    };
    // The row is 6000 less the sample height: 154 * 6000 / 256 = 3609.4, so 6000 - 3609 = 2391.
    // That height is past the levels at 3000 and 3600, which lights two lamps. Low samples count
    // the same way downwards.
    const Case cases[] = {
        {"the centre", 128, 3000, 0},          {"zero at the bottom edge", 0, 6000, 5},
        {"255 near the top", 255, 23, 5},      {"one cell up", 154, 2391, 2},
        {"just off the centre", 129, 2977, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TraceCursor fresh;
        // A new cursor has no previous points, so the first segment of a case is not joined to the
        // last one of the case before. The lamps are cleared for the same reason.
        fresh.xStep = 6;
        fresh.traceXNext = 6;
        cursor_ = fresh;
        lamps_ = AlertLamps{};
        display_.drawGrid();
        stepTo(600, frame(c.sample), only(1));
        EXPECT_EQ(cursor_.currentY[0], c.y);
        EXPECT_EQ(tracePixel(300, c.y), Rgb(kYellow));
        int lit = 0;
        for (size_t i = 0; i < 5; ++i) {
            lit += lamps_.screen[i];
            EXPECT_EQ(lamps_.screen[i], lamps_.permanent[i]);
        }
        EXPECT_EQ(lit, c.lampsLit);
        // Lamps grow from the bottom: lamp 4 first.
        for (int i = 0; i < c.lampsLit; ++i)
            EXPECT_TRUE(lamps_.screen[static_cast<size_t>(4 - i)]);
    }
}

TEST_F(TraceDisplayTest, TheTriggerColoursSegmentsBeyondItsLevel) {
    display_.drawGrid();
    // Three cells off the centre are 1800 units, so the limits are 4800 and 1200. Sample 204 gives
    // 4781 and stays inside, 205 gives 4805, and 51 gives 1195, beyond the lower limit.
    StepSettings s = only(1);
    s.triggerOn = true;
    s.triggerCells = 3;
    stepTo(600, frame(204), s);  // 204: not beyond 3 cells
    // Pixels are read halfway along each run of 600 units, clear of the sloping segment that joins
    // it to the run before.
    EXPECT_EQ(tracePixel(300, kTraceHeight - SampleY(204)), Rgb(kYellow));
    stepTo(1200, frame(205), s);
    EXPECT_EQ(tracePixel(900, kTraceHeight - SampleY(205)), Rgb(vbcolour::kAlertOrange));
    stepTo(1800, frame(51), s);
    EXPECT_EQ(tracePixel(1500, kTraceHeight - SampleY(51)), Rgb(vbcolour::kAlertOrange));
    // Lamp 0 is the top one and needs four cells, a sample of at least 231 or at most 25. Samples
    // 205 and 51 reach only three.
    EXPECT_EQ(lamps_.screen, (std::array<bool, 5>{false, true, true, true, true}));
    s.triggerOn = false;
    stepTo(2400, frame(51), s);
    EXPECT_EQ(tracePixel(2100, kTraceHeight - SampleY(51)), Rgb(kYellow));
}

TEST_F(TraceDisplayTest, TheFirstSegmentOfAScreenIsHorizontal) {
    display_.drawGrid();
    step(frame(200), only(1));
    int y = kTraceHeight - SampleY(200);
    // With no previous point the segment starts at its own height, and that height becomes the
    // start of the next one.
    EXPECT_EQ(cursor_.prevY[0], y);
    EXPECT_EQ(cursor_.traceX, 6);
    EXPECT_DOUBLE_EQ(cursor_.traceXNext, 12);
    // drawGrid() left the blue border at x 0, so yellow here also shows that traces are drawn over
    // the grid.
    EXPECT_EQ(tracePixel(0, y), Rgb(kYellow));
    EXPECT_EQ(tracePixel(6, y), Rgb(kYellow));
}

TEST_F(TraceDisplayTest, AnUncheckedChannelIsNotDrawnAndResumesFromItsLastPoint) {
    display_.drawGrid();
    stepTo(600, frame(128, 200), only(2));
    const int tideY = kTraceHeight - SampleY(200);
    StepSettings none = only(0);
    stepTo(1800, frame(128, 60), none);
    EXPECT_NE(tracePixel(1200, kTraceHeight - SampleY(60)), Rgb(kWhite));
    // The cursor has moved on to 1800 while the channel's last height stayed at that of sample
    // 200.
    EXPECT_EQ(cursor_.prevY[1], tideY);
    // Checked again: the next segment starts where the trace stopped.
    step(frame(128, 60), only(2));
    EXPECT_EQ(cursor_.currentY[1], kTraceHeight - SampleY(60));
    // The step has already advanced to 1806, so 6 less is where its segment began, still at the
    // old height.
    EXPECT_EQ(tracePixel(cursor_.traceX - 6, tideY), Rgb(kWhite));
}

TEST_F(TraceDisplayTest, ChannelsThreeAndFourMoveToTheirWindowAndBack) {
    display_.drawGrid();
    StepSettings s = only(3);
    s.channelEnabled[3] = true;
    stepTo(600, frame(128, 128, 230, 40), s);
    const int y3 = kTraceHeight - SampleY(230);
    const int y4 = kTraceHeight - SampleY(40);
    EXPECT_EQ(tracePixel(300, y3), Rgb(kYellow));
    EXPECT_EQ(tracePixel(300, y4), Rgb(kWhite));

    display_.setChannelsWindowShown(true);
    display_.drawChannels34Grid();
    // Both windows share one cursor, so the traces go on from x 600 in the second window instead
    // of starting again at its left edge.
    stepTo(1200, frame(128, 128, 230, 40), s);
    EXPECT_EQ(trace34Pixel(900, y3), Rgb(kYellow));
    EXPECT_EQ(trace34Pixel(900, y4), Rgb(kWhite));
    EXPECT_NE(tracePixel(900, y3), Rgb(kYellow));

    display_.setChannelsWindowShown(false);
    stepTo(1800, frame(128, 128, 230, 40), s);
    EXPECT_EQ(tracePixel(1500, y3), Rgb(kYellow));
    EXPECT_NE(trace34Pixel(1500, y3), Rgb(kYellow));
}

TEST_F(TraceDisplayTest, TheChannelsWindowGridIsDrawnOnlyWhileItIsOn) {
    display_.drawGrid();
    // This point is on the centre line and between vertical lines: blue once a grid is drawn, the
    // fill colour before that.
    EXPECT_EQ(trace34Pixel(4500, 3000), Rgb(vbcolour::kDarkGreen));
    display_.setChannelsWindowShown(true);
    display_.drawGrid();
    EXPECT_EQ(trace34Pixel(4500, 3000), Rgb(vbcolour::kBlue));
}

}  // namespace
}  // namespace virelo
