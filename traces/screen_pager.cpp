/*
 * Splits a stream of steps into screens and moves the shared cursor along them. takeStep() wraps
 * first if due, then draws, then advances, and the paging runs the same without a drawer.
 */
#include "traces/screen_pager.h"

namespace virelo {

void ScreenPager::begin(int xStep) {
    xStep_ = xStep;
    cursor_.reset(xStep);
    newScreenRequested_ = false;
    screenEmpty_ = true;
}

void ScreenPager::startScreen(int64_t firstRecord, FirstStep first) {
    newScreenRequested_ = false;
    const int step = cursor_.xStep;
    cursor_.startScreen(step, first == FirstStep::OneStepIn ? step : 0);
    screenStartRecord_ = firstRecord;
    screenEmpty_ = true;
    if (drawer_ != nullptr)
        drawer_->startNewScreen();
}

Status ScreenPager::takeStep(const SampleStep& step) {
    if (!screenEmpty_ && newScreenDue())
        startScreen(step.record, FirstStep::AtLeftEdge);
    // Set after a possible startScreen(), which still uses the old spacing: the segment drawn now
    // keeps its end, and the new spacing counts from advance() on.
    cursor_.xStep = xStep_;
    if (step.missingBefore > 0 && !screenEmpty_) {
        cursor_.prevY = {};
        if (drawer_ != nullptr)
            drawer_->drawBreak(cursor_);
    }
    if (drawer_ != nullptr)
        drawer_->drawStep(step.frame, cursor_);
    cursor_.advance();
    screenEmpty_ = false;
    return {};
}

}  // namespace virelo
