#pragma once

#include <functional>

#include "traces/alert_lamps_widget.h"
#include "traces/channels_window.h"
#include "traces/screen_pager.h"
#include "traces/trace_display.h"
#include "traces/trace_frame.h"

namespace virelo {

// The traces as both loops draw them: the screen pager they hand their
// steps to, the main trace area and the channels 3 and 4 window it draws
// on, and the alert lamps. The step settings (channel boxes, trigger,
// colours) are handed in when they change, so a step reads no widget.
class TraceView final : public TraceDrawer {
  public:
    TraceView(TraceFrame& frame, ChannelsWindow& channels, AlertLampsWidget& lamps);

    ScreenPager& pager() { return pager_; }
    const StepSettings& stepSettings() const { return settings_; }
    void setStepSettings(const StepSettings& settings) { settings_ = settings; }
    // Called after every grid drawing (the scale labels follow it).
    void setAfterGrid(std::function<void()> afterGrid) { afterGrid_ = std::move(afterGrid); }

    // Clears and redraws the grid (and the channels 3 and 4 grid while that
    // window is switched on).
    void drawGrid();
    void startNewScreen() override;
    void drawStep(const SampleFrame& frame, TraceCursor& cursor) override;
    void drawBreak(const TraceCursor& cursor) override { display_.drawGapLine(cursor.traceX); }
    void drawMarkLine() { display_.drawMarkLine(); }
    // A playback starts: both lamp columns go out (the right-hand ones keep
    // what happened until then, the screen's until a new screen).
    void resetLamps();

    // Switches the channels 3 and 4 window on (its grid drawn, channels 3
    // and 4 drawn there) or off (they come back to the main area).
    void setChannelsWindowShown(bool shown);
    bool channelsWindowShown() const { return display_.channelsWindowShown(); }

  private:
    void showLamps();

    ScreenPager pager_{this};
    AlertLamps lamps_;
    AlertLampsWidget& lampsWidget_;
    TraceDisplay display_;
    StepSettings settings_;
    std::function<void()> afterGrid_;
};

}  // namespace virelo
