#pragma once

#include <QFont>
#include <array>
#include <cstdint>

#include "common/canvas_image.h"
#include "common/sample_frame.h"
#include "traces/trace_cursor.h"

namespace virelo {

// The two columns of five alert lamps; index 0 at the top. A lamp lit stays
// lit until its column is reset.
struct AlertLamps {
    std::array<bool, 5> screen{};     // lbl_alert: reset at every new screen
    std::array<bool, 5> permanent{};  // lbl_alertPerm: reset when a playback starts
    bool changed = false;             // set when a lamp changed; the window clears it
    void resetScreen();
    void resetPermanent();
};

// What a step needs besides the frame: the channel check boxes, the trigger
// and the trace colours (&H00BBGGRR&).
struct StepSettings {
    std::array<bool, 4> channelEnabled{true, true, true, true};
    bool triggerOn = false;
    int triggerCells = 3;  // the number chosen in the trigger list, 1..4
    uint32_t rippleColour = 0x00FFFF;
    uint32_t tideColour = 0xFFFFFF;
};

// The surfaces one grid is drawn on: the black panel and the trace area
// inside it, whose left edge sits at panelLeft in the panel's units.
struct TraceSurfaces {
    CanvasImage& panel;
    CanvasImage& trace;
    double traceLeftInPanel = 0;
};

// Draws the grid and the traces: the main window's trace area and the
// channels 3 and 4 window. Needs no window of its own: it draws on images.
class TraceDisplay {
  public:
    TraceDisplay(TraceSurfaces main, TraceSurfaces channels34, AlertLamps& lamps);

    // Clears and redraws the main grid (and the channels 3 and 4 grid while
    // that window is switched on). The scale labels are the caller's.
    void drawGrid();
    void drawChannels34Grid();
    // The red line of a mark at the middle of the main trace area, from the
    // bottom edge to the top; it stays until the screen is cleared.
    void drawMarkLine();
    // A gap in the samples: a grey line across the traces at x (scale
    // units), on the channels 3 and 4 window too while it is switched on.
    void drawGapLine(double x);
    // One step of every enabled channel from frame, from the cursor's
    // previous points; sets its latest points (the caller moves it on).
    void drawSampleStep(const SampleFrame& frame, const StepSettings& settings,
                        TraceCursor& cursor);

    // While the channels 3 and 4 window is switched on, channels 3 and 4
    // are drawn there and its grid with the main one.
    void setChannelsWindowShown(bool shown) { channelsWindowShown_ = shown; }
    bool channelsWindowShown() const { return channelsWindowShown_; }

    // The font of the texts on the grid: "Arial" 8 points.
    static QFont gridFont();

  private:
    void drawGridOn(TraceSurfaces& surfaces, bool withScaleBar);
    void drawChannel(int channel, const SampleFrame& frame, const StepSettings& settings,
                     TraceCursor& cursor);

    TraceSurfaces main_;
    TraceSurfaces channels34_;
    AlertLamps& lamps_;
    bool channelsWindowShown_ = false;
};

}  // namespace virelo
