/*
 * Passes drawing on to the display and copies the lamp states to their widget, which is refreshed
 * on a new screen, on a reset, or when a step has set the changed flag.
 */
#include "traces/trace_view.h"

namespace virelo {

TraceView::TraceView(TraceFrame& frame, ChannelsWindow& channels, AlertLampsWidget& lamps)
    : lampsWidget_(lamps),
      display_(frame.panel().surfaces(), channels.tracePanel().surfaces(), lamps_) {}

void TraceView::drawGrid() {
    display_.drawGrid();
    if (afterGrid_)
        afterGrid_();
}

void TraceView::startNewScreen() {
    drawGrid();
    lamps_.resetScreen();
    showLamps();
}

void TraceView::drawStep(const SampleFrame& frame, TraceCursor& cursor) {
    display_.drawSampleStep(frame, settings_, cursor);
    if (lamps_.changed)
        showLamps();
}

void TraceView::resetLamps() {
    lamps_.resetScreen();
    lamps_.resetPermanent();
    showLamps();
}

void TraceView::setChannelsWindowShown(bool shown) {
    // Switching on draws only the second grid; the main grid is not redrawn here in either case.
    display_.setChannelsWindowShown(shown);
    if (shown)
        display_.drawChannels34Grid();
}

void TraceView::showLamps() {
    // Cleared here, or every later step would refresh the widget again.
    lamps_.changed = false;
    lampsWidget_.show(lamps_);
}

}  // namespace virelo
