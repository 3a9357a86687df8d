/*
 * Keeps a selection in step in three forms: the strip on the picture, times in milliseconds and
 * frames of the file. press starts a strip with the left button or takes hold of an edge with the
 * right, drag moves that edge or the strip's right side, and release lets go. timeAt and frameAt
 * convert x through the current view, so a changed view gives the same x another meaning. The free
 * functions work out an analysis size, a play range and a zoomed view.
 */
#include "wavanalyser/view_selection.h"

#include <algorithm>
#include <cmath>

#include "common/rounding.h"

namespace virelo {

int64_t ViewRange::endMs() const {
    return RoundHalfEven(static_cast<double>(startMs) + seconds * 1000.0);
}

std::optional<int> AnalysisSize(std::optional<int64_t> total) {
    if (!total)
        return std::nullopt;
    if (*total <= 32)
        return 32;
    // The largest power of two strictly below the total, at most 32768: 1025 gives 1024, but 1024
    // gives 512.
    for (int size = 32768; size > 32; size /= 2) {
        if (size < *total)
            return size;
    }
    return 32;
}

void SelectionModel::reset() {
    view_ = ViewRange{};
    selection_ = Selection{};
    strip_ = Strip{};
    edge_ = Edge::None;
    lastDragX_.reset();
}

double SelectionModel::clamp(double x) const {
    return std::clamp(x, 0.0, width_);
}

int64_t SelectionModel::timeAt(double x) const {
    return RoundHalfEven(static_cast<double>(view_.startMs) + x * view_.seconds * 1000.0 / width_);
}

int64_t SelectionModel::frameAt(double x) const {
    // frames - 1 makes the right edge the last frame, not one past it: with 101 frames from 1000
    // and a width of 200, x = 100 gives 1050 and x = 200 gives 1100.
    const double offset = std::floor(x * static_cast<double>(view_.frames - 1) / width_);
    return view_.firstFrame + static_cast<int64_t>(offset);
}

void SelectionModel::startSelection(double x) {
    strip_ = Strip{true, x, 0};
    selection_.startMs = timeAt(x);
    // Until a drag sets the end, the selection runs from the click to the end of the view, though
    // the strip has no width.
    selection_.endMs = view_.endMs();
    selection_.inTable = true;
    selection_.beginning = frameAt(x);
    selection_.end = view_.lastFrame();
}

bool SelectionModel::grabEdge(PictureSurface surface, double x) {
    edge_ = Edge::None;
    lastDragX_.reset();
    if (!strip_.shown)
        return false;
    const double left = strip_.left;
    const double right = strip_.right();
    Edge edge = Edge::None;
    if (surface == PictureSurface::Left) {
        if (strip_.width < 40)
            return false;
        if (x >= left - 50 && x <= left) {
            edge = Edge::Left;
        } else if (x >= right && x <= right + 50) {
            edge = Edge::Right;
        }
    } else if (surface == PictureSurface::LeftHighlight) {
        // On a narrow strip the two grab zones would overlap, so the left third takes the left
        // edge and the rest the right: for width 90, x - left below 30 is the left.
        if (strip_.width < 100) {
            edge = x - left < strip_.width / 3 ? Edge::Left : Edge::Right;
        } else if (x - left <= 50) {
            edge = Edge::Left;
        } else if (right - x <= 100) {
            edge = Edge::Right;
        }
    }
    edge_ = edge;
    // Dragging the left edge changes left and width together, and this fixed right side is what
    // they are measured from.
    anchor_ = right;
    return false;
}

bool SelectionModel::press(MouseButton button, PictureSurface surface, double x) {
    if (view_.frames < 1)
        return false;
    x = clamp(x);
    if (button == MouseButton::Right)
        return grabEdge(surface, x);
    if (surface == PictureSurface::RightHighlight)
        return false;
    edge_ = Edge::None;
    lastDragX_.reset();
    startSelection(x);
    return true;
}

bool SelectionModel::drag(bool leftHeld, bool rightHeld, double x) {
    if (view_.frames < 1 || !strip_.shown)
        return false;
    x = clamp(x);
    if (lastDragX_ && *lastDragX_ == x)
        return false;  // no movement: the highlight only shows again
    lastDragX_ = x;
    if (rightHeld && edge_ == Edge::Left) {
        if (anchor_ - x < 50)
            return false;
        strip_.left = x;
        strip_.width = anchor_ - x;
        selection_.beginning = frameAt(x);
        selection_.startMs = timeAt(x);
        return true;
    }
    if (rightHeld && edge_ == Edge::Right) {
        if (x <= strip_.left + 50)
            return false;
        strip_.width = x - strip_.left;
        selection_.end = frameAt(x);
        selection_.endMs = timeAt(x);
        return true;
    }
    if (leftHeld && x > strip_.left) {
        strip_.width = x - strip_.left;
        selection_.end = frameAt(x);
        selection_.endMs = timeAt(x);
        return true;
    }
    return false;
}

void SelectionModel::release() {
    edge_ = Edge::None;
    lastDragX_.reset();
}

void SelectionModel::selectWholeView() {
    strip_ = Strip{};
    edge_ = Edge::None;
    selection_.startMs = view_.startMs;
    selection_.endMs = view_.endMs();
    // Without a selection in the table the frames stay as they are and the times alone are set.
    if (selection_.inTable) {
        selection_.beginning = view_.firstFrame;
        selection_.end = view_.lastFrame();
    }
}

FrameRange PlayFrames(int64_t startMs, int64_t endMs, uint32_t sampleRate, int64_t fileFrames) {
    auto frameAt = [&](int64_t ms) {
        // Whole division cuts down: 333 ms at 44100 Hz is frame 14685.
        return std::clamp<int64_t>(ms * static_cast<int64_t>(sampleRate) / 1000, 0, fileFrames);
    };
    const int64_t first = frameAt(std::max<int64_t>(startMs, 0));
    const int64_t end = frameAt(std::max<int64_t>(endMs, 0));
    return {first, std::max<int64_t>(0, end - first)};
}

ViewRange ZoomedView(const Selection& selection, uint32_t sampleRate, int64_t fileFrames) {
    ViewRange view;
    view.firstFrame =
        std::clamp<int64_t>(selection.beginning, 0, std::max<int64_t>(fileFrames - 1, 0));
    // Capped by what is left in the file: from frame 990 of 1000, a wish for 50 frames gives 10.
    view.frames = std::min(selection.total() + 1, fileFrames - view.firstFrame);
    view.seconds = static_cast<double>(view.frames) / static_cast<double>(sampleRate);
    view.startMs = selection.startMs;
    return view;
}

}  // namespace virelo
