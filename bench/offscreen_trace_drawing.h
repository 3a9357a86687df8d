#pragma once

#include <QColor>
#include <QSize>

#include "acquisition/trace_display.h"
#include "common/canvas_image.h"
#include "common/trace_cursor.h"
#include "common/trace_geometry.h"

namespace virelo::bench {

// Draws what playback hands it on images of the window's sizes, as the
// window does: the grid at each new screen, every sample step.
class OffscreenTraceDrawing : public TraceSink {
  public:
    explicit OffscreenTraceDrawing(TraceCursor& cursor)
        : panel_(QSize(933, 253), kPanelScaleWidth, kPanelScaleHeight, Qt::black),
          trace_(QSize(853, 200), kTraceWidth, kTraceHeight, QColor(0, 64, 0)),
          display_({panel_, trace_, 0}, {panel_, trace_, 0}, cursor, lamps_) {}
    void startNewScreen() override { display_.drawGrid(); }
    void drawSampleStep(const SampleFrame& frame) override {
        display_.drawSampleStep(frame, settings_);
    }

  private:
    AlertLamps lamps_;
    CanvasImage panel_, trace_;
    TraceDisplay display_;
    StepSettings settings_;
};

}  // namespace virelo::bench
