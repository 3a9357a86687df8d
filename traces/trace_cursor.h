#pragma once

#include <array>
#include <optional>

#include "common/sample_frame.h"
#include "traces/trace_geometry.h"

namespace virelo {

// Where the next step of the traces is drawn: the segment from traceX to
// traceXNext, xStep units apart, and each channel's previous point (none at
// the start of a screen). The screen pager owns the one cursor that live
// drawing and playback share.
struct TraceCursor {
    int xStep = 6;
    int traceX = 0;
    double traceXNext = 0;
    std::array<std::optional<int>, 4> prevY{};
    std::array<std::optional<int>, 4> currentY{};  // latest y of each channel

    // A new screen: the next segment starts at firstX and ends at xStep;
    // no channel has a previous point.
    void startScreen(int step, int firstX = 0) {
        xStep = step;
        traceX = firstX;
        traceXNext = step;
        prevY = {};
    }
    // As startScreen, and forgets the latest points too (a new session or
    // playback).
    void reset(int step) {
        startScreen(step);
        currentY = {};
    }
    // After a step was drawn: every channel's latest point becomes its
    // previous one, and the segment moves on by xStep.
    void advance() {
        prevY = currentY;
        traceX = static_cast<int>(RoundHalfEven(traceXNext));
        traceXNext += xStep;
    }
    // The last step lies beyond the trace area: the next one starts a screen.
    bool pastRightEdge() const { return traceX > kTraceWidth; }
};

}  // namespace virelo
