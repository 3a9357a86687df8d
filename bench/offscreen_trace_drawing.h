#pragma once

#include <QColor>
#include <QSize>

#include "common/canvas_image.h"
#include "traces/screen_pager.h"
#include "traces/trace_display.h"
#include "traces/trace_geometry.h"

namespace virelo::bench {

// Draws what the screen pager hands it on images of the window's sizes, as
// the window does: the grid at each new screen, every sample step.
class OffscreenTraceDrawing : public TraceDrawer {
  public:
    OffscreenTraceDrawing()
        : panel_(QSize(933, 253), kPanelScaleWidth, kPanelScaleHeight, Qt::black),
          trace_(QSize(853, 200), kTraceWidth, kTraceHeight, QColor(0, 64, 0)),
          display_({panel_, trace_, 0}, {panel_, trace_, 0}, lamps_) {}
    void startNewScreen() override { display_.drawGrid(); }
    void drawStep(const SampleFrame& frame, TraceCursor& cursor) override {
        display_.drawSampleStep(frame, settings_, cursor);
    }

  private:
    AlertLamps lamps_;
    CanvasImage panel_, trace_;
    TraceDisplay display_;
    StepSettings settings_;
};

}  // namespace virelo::bench
