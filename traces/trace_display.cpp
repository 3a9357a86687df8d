/*
 * Paints the grid, the marks and the traces on pairs of trace and panel images, and lights the
 * alert lamps on the way. Channels 3 and 4 go to the second pair while channelsWindowShown_ is set
 * and share the main trace otherwise. Drawing the grid clears the images, so it has to come before
 * the steps of a screen. A step is drawn along the cursor's current segment and leaves its y
 * there; moving the cursor on is left to the caller.
 */
#include "traces/trace_display.h"

#include "common/vb_colour.h"
#include "traces/trace_geometry.h"

namespace virelo {

void AlertLamps::resetScreen() {
    for (bool& lamp : screen) {
        // Read before the lamp is cleared, so changed is set only if a lamp was lit. It is never
        // set back to false here.
        changed |= lamp;
        lamp = false;
    }
}

void AlertLamps::resetPermanent() {
    for (bool& lamp : permanent) {
        changed |= lamp;
        lamp = false;
    }
}

TraceDisplay::TraceDisplay(TraceSurfaces main, TraceSurfaces channels34, AlertLamps& lamps)
    : main_(main), channels34_(channels34), lamps_(lamps) {}

QFont TraceDisplay::gridFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    return font;
}

void TraceDisplay::drawGrid() {
    if (channelsWindowShown_) {
        drawChannels34Grid();
    }
    drawGridOn(main_, true);
}

void TraceDisplay::drawChannels34Grid() {
    drawGridOn(channels34_, false);
}

void TraceDisplay::drawGridOn(TraceSurfaces& surfaces, bool withScaleBar) {
    CanvasImage& trace = surfaces.trace;
    CanvasImage& panel = surfaces.panel;
    const double w = trace.scaleWidth();
    const double h = trace.scaleHeight();
    const QColor grid = FromVbColour(vbcolour::kGridColour);
    const QColor red = FromVbColour(vbcolour::kRed);
    const QColor blue = FromVbColour(vbcolour::kBlue);
    const QColor green = FromVbColour(vbcolour::kGreen);

    trace.clear();
    panel.clear();
    for (double x = 0; x <= w; x += kGridCell)
        trace.line(x, 0, x, h, grid, 1);
    for (double y = 0; y <= h; y += kGridCell)
        trace.line(0, y, w, y, grid, 1);
    // Red marks 200 units high rise from the bottom edge at each quarter of the width; the fourth
    // lies on the right edge, under the border drawn later.
    for (int quarter = 1; quarter <= 4; ++quarter) {
        double x = w * quarter / 4;
        trace.line(x, h, x, h - 200, red, 1);
    }
    trace.line(0, h / 2, w, h / 2, blue, 2);
    panel.text(w + 200, 30, QStringLiteral("+1"), gridFont(), green);
    panel.text(w + 150, h / 2 + 300, QStringLiteral(" -1"), gridFont(), green);
    trace.line(1, 1, 1, h, blue, 2);
    trace.line(w, 1, w, h, blue, 2);
    trace.line(1, 1, w, 1, blue, 2);
    trace.line(1, h, w, h, blue, 2);
    if (withScaleBar) {
        // The bar lies on the panel, so the trace's left edge is added to its x. It is 600 units
        // long, from 30 to 630, with end strokes 100 units high.
        const double left = surfaces.traceLeftInPanel;
        const double bottom = panel.scaleHeight();
        panel.line(left + 30, bottom - 400, left + 630, bottom - 400, red, 1);
        panel.line(left + 30, bottom - 350, left + 30, bottom - 450, red, 1);
        panel.line(left + 630, bottom - 350, left + 630, bottom - 450, red, 1);
    }
}

void TraceDisplay::drawMarkLine() {
    const double middle = main_.trace.scaleWidth() / 2;
    main_.trace.line(middle, main_.trace.scaleHeight(), middle, 0, FromVbColour(vbcolour::kRed), 1);
}

void TraceDisplay::drawGapLine(double x) {
    const QColor grey(160, 160, 160);
    main_.trace.line(x, main_.trace.scaleHeight(), x, 0, grey, 1);
    if (channelsWindowShown_)
        channels34_.trace.line(x, channels34_.trace.scaleHeight(), x, 0, grey, 1);
}

void TraceDisplay::drawSampleStep(const SampleFrame& frame, const StepSettings& settings,
                                  TraceCursor& cursor) {
    for (int channel = 1; channel <= 4; ++channel) {
        // A disabled channel is skipped whole: it lights no lamp and its latest point in the
        // cursor stays as it was.
        if (settings.channelEnabled[static_cast<size_t>(channel - 1)]) {
            drawChannel(channel, frame, settings, cursor);
        }
    }
}

void TraceDisplay::drawChannel(int channel, const SampleFrame& frame, const StepSettings& settings,
                               TraceCursor& cursor) {
    const size_t k = static_cast<size_t>(channel - 1);
    const bool ripple = channel == 1 || channel == 3;
    int y = SampleY(ChannelSample(frame, channel));
    if (ripple) {
        for (int i = 0; i < 5; ++i) {
            if (BeyondLevel(y, kTriggerLevels[static_cast<size_t>(i)])) {
                // Levels and lamps run in opposite directions: level 0 lights lamp 4 at the
                // bottom, level 4 lamp 0 at the top. The loop does not stop at a match, so one
                // sample can light several lamps.
                size_t lamp = static_cast<size_t>(4 - i);
                if (!lamps_.screen[lamp] || !lamps_.permanent[lamp]) {
                    lamps_.screen[lamp] = lamps_.permanent[lamp] = true;
                    lamps_.changed = true;
                }
            }
        }
    }
    y = kTraceHeight - y;
    cursor.currentY[k] = y;
    // Without a previous point, at the start of a screen or after a break, the segment starts at
    // its own y and comes out horizontal.
    if (!cursor.prevY[k]) {
        cursor.prevY[k] = y;
    }
    uint32_t colour = ripple ? settings.rippleColour : settings.tideColour;
    if (ripple && settings.triggerOn && settings.triggerCells >= 0 && settings.triggerCells < 6 &&
        BeyondLevel(y, kTriggerLevels[static_cast<size_t>(settings.triggerCells)])) {
        colour = vbcolour::kAlertOrange;
    }
    CanvasImage& target = (channel >= 3 && channelsWindowShown_) ? channels34_.trace : main_.trace;
    target.line(cursor.traceX, *cursor.prevY[k], cursor.traceXNext, y, FromVbColour(colour), 1);
}

}  // namespace virelo
