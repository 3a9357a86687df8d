#pragma once

#include <functional>

#include "acquisition/channels_window.h"
#include "acquisition/trace_display.h"
#include "app/alert_lamps_widget.h"
#include "app/trace_frame.h"
#include "common/trace_cursor.h"

namespace virelo {

// The drawing of the traces as both loops use it: the main trace area and
// the channels 3 and 4 window, the trace cursor they share, and the alert
// lamps. The step settings (channel boxes, trigger, colours) are handed in
// when they change, so a step reads no widget.
class TraceView final : public TraceSink {
  public:
    TraceView(TraceFrame& frame, ChannelsWindow& channels, AlertLampsWidget& lamps);

    TraceCursor& cursor() { return cursor_; }
    const StepSettings& stepSettings() const { return settings_; }
    void setStepSettings(const StepSettings& settings) { settings_ = settings; }
    // Called after every grid drawing (the scale labels follow it).
    void setAfterGrid(std::function<void()> afterGrid) { afterGrid_ = std::move(afterGrid); }

    // Clears and redraws the grid (and the channels 3 and 4 grid while that
    // window is switched on).
    void drawGrid();
    void startNewScreen() override;
    void drawSampleStep(const SampleFrame& frame) override;
    void drawMarkLine() { display_.drawMarkLine(); }
    // The right-hand lamps keep what happened until a playback starts.
    void resetPermanentLamps();

    // Switches the channels 3 and 4 window on (its grid drawn, channels 3
    // and 4 drawn there) or off (they come back to the main area).
    void setChannelsWindowShown(bool shown);
    bool channelsWindowShown() const { return display_.channelsWindowShown(); }

  private:
    void showLamps();

    TraceCursor cursor_;
    AlertLamps lamps_;
    AlertLampsWidget& lampsWidget_;
    TraceDisplay display_;
    StepSettings settings_;
    std::function<void()> afterGrid_;
};

}  // namespace virelo
