#pragma once

#include <cstdint>

#include "common/sample_step.h"
#include "traces/trace_cursor.h"

namespace virelo {

// What the pager draws on: the trace display, or nothing in a test.
class TraceDrawer {
  public:
    virtual ~TraceDrawer() = default;
    // The trace area was cleared for a new screen: the grid, the screen's
    // lamps.
    virtual void startNewScreen() = 0;
    // One step of every enabled channel, from the cursor's previous points
    // to the frame's; sets the cursor's latest points.
    virtual void drawStep(const SampleFrame& frame, TraceCursor& cursor) = 0;
    // Samples are missing before the next step: a break at the cursor.
    virtual void drawBreak(const TraceCursor&) {}
};

// The screens of the traces, as both loops page through them: it owns the
// cursor, decides when a screen wraps, and keeps the record that begins the
// screen in view (marks are set on it and looked up for it). A live session
// hands it every step and it wraps by itself at the right edge; playback,
// whose new screen must begin with a whole record, asks newScreenDue()
// before it reads one and starts the screen itself.
class ScreenPager final : public StepSink {
  public:
    // Where the first step of a new screen is drawn from: the left edge
    // (a live session) or one step in (playback).
    enum class FirstStep { AtLeftEdge, OneStepIn };

    explicit ScreenPager(TraceDrawer* drawer = nullptr) : drawer_(drawer) {}

    void setDrawer(TraceDrawer* drawer) { drawer_ = drawer; }

    // A session or a playback begins: the next step is drawn at the left
    // edge of the screen in view, with no previous points.
    void begin(int xStep);
    // The horizontal step, from the next step on.
    void setXStep(int xStep) { xStep_ = xStep; }
    // The next step starts a new screen (a jump).
    void requestNewScreen() { newScreenRequested_ = true; }
    // The last step lies beyond the right edge, or a new screen was asked.
    bool newScreenDue() const { return newScreenRequested_ || cursor_.pastRightEdge(); }
    // Clears the screen and begins a new one with firstRecord.
    void startScreen(int64_t firstRecord, FirstStep first);

    // Draws one step: a new screen first when one is due (beginning with
    // the step's record, at the left edge; never twice before a step was
    // drawn on it), then the step, then the cursor moves on. A step after
    // missing samples is not joined to the one before: a break is drawn
    // between them.
    Status takeStep(const SampleStep& step) override;

    // The record that begins the screen in view.
    int64_t screenStartRecord() const { return screenStartRecord_; }
    // A recording begins: its first screen belongs to record 1.
    void setScreenStartRecord(int64_t record) { screenStartRecord_ = record; }

    const TraceCursor& cursor() const { return cursor_; }
    TraceCursor& cursor() { return cursor_; }

  private:
    TraceDrawer* drawer_;
    TraceCursor cursor_;
    int xStep_ = cursor_.xStep;
    bool newScreenRequested_ = false;
    bool screenEmpty_ = true;  // nothing drawn since the screen began
    int64_t screenStartRecord_ = 1;
};

}  // namespace virelo
