/*
 * Decides at each event whether to start, hold back or abort a try, and when to wake next. The
 * caller must carry out each returned step, since a try counts as running from the moment its
 * start is asked for until tryEnded(), the final deadline or a new start(). Once there is an
 * outcome, wake() and tryEnded() just repeat it.
 */
#include "update/cookie_wait.h"

namespace virelo {
namespace {

CookieWait::Step Ended(CookieWait::Outcome outcome) {
    CookieWait::Step step;
    step.outcome = outcome;
    return step;
}

}  // namespace

CookieWait::Step CookieWait::start(int64_t nowMs) {
    *this = CookieWait();
    limitMs_ = nowMs + kLimitMs;
    nextPollMs_ = nowMs + kPollMs;
    Step step = startTry({});
    step.wakeAt = nextWake();
    return step;
}

CookieWait::Step CookieWait::wake(int64_t nowMs) {
    if (done())
        return Ended(outcome_);
    if (nowMs >= limitMs_ + kLastTryMs) {
        Step step = finish(Outcome::TimedOut);
        step.abortTry = tryRunning_;
        tryRunning_ = false;
        return step;
    }
    Step step;
    if (nowMs >= limitMs_) {
        pastLimit_ = true;
        pollDue_ = false;
        // With a try still out, the last one follows its end.
        if (!lastTryStarted_ && !tryRunning_)
            step = startLastTry(step);
    } else if (nowMs >= nextPollMs_) {
        // A late wake-up makes up for all missed polls with one try: woken at 12000 after a start
        // at 0, the next poll moves from 5000 to 15000.
        while (nextPollMs_ <= nowMs)
            nextPollMs_ += kPollMs;
        if (tryRunning_)
            pollDue_ = true;
        else
            step = startTry(step);
    }
    step.wakeAt = nextWake();
    return step;
}

CookieWait::Step CookieWait::tryEnded(int64_t nowMs, bool cookieFound) {
    if (done())
        return Ended(outcome_);
    Step step;
    // An end reported with no try out changes nothing, but still returns the next wake-up.
    if (!tryRunning_) {
        step.wakeAt = nextWake();
        return step;
    }
    tryRunning_ = false;
    // Checked before the deadlines, so a cookie that comes late still counts while the wait is
    // open.
    if (cookieFound)
        return finish(Outcome::Found);
    if (lastTryStarted_ || nowMs >= limitMs_ + kLastTryMs)
        return finish(Outcome::TimedOut);
    if (nowMs >= limitMs_) {
        pastLimit_ = true;
        step = startLastTry(step);
    } else if (pollDue_) {
        pollDue_ = false;
        step = startTry(step);
    }
    step.wakeAt = nextWake();
    return step;
}

CookieWait::Step CookieWait::finish(Outcome outcome) {
    outcome_ = outcome;
    return Ended(outcome);
}

CookieWait::Step CookieWait::startTry(Step step) {
    tryRunning_ = true;
    step.startTry = true;
    return step;
}

CookieWait::Step CookieWait::startLastTry(Step step) {
    lastTryStarted_ = true;
    pollDue_ = false;
    return startTry(step);
}

int64_t CookieWait::nextWake() const {
    if (pastLimit_)
        return limitMs_ + kLastTryMs;
    return nextPollMs_ < limitMs_ ? nextPollMs_ : limitMs_;
}

}  // namespace virelo
