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
    Step step;
    if (nowMs >= limitMs_ + kLastTryMs) {
        step = finish(Outcome::TimedOut);
        step.abortTry = tryRunning_;
        tryRunning_ = false;
        return step;
    }
    if (nowMs >= limitMs_) {
        if (!lastTry_) {
            lastTry_ = true;
            pollDue_ = false;
            if (!tryRunning_)
                step = startTry(step);
        }
    } else if (nowMs >= nextPollMs_) {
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
    if (!tryRunning_) {
        Step step;
        step.wakeAt = nextWake();
        return step;
    }
    tryRunning_ = false;
    if (cookieFound)
        return finish(Outcome::Found);
    if (lastTry_)
        return finish(Outcome::TimedOut);
    Step step;
    if (nowMs >= limitMs_) {
        // This try crossed the limit: the last one follows at once.
        lastTry_ = true;
        pollDue_ = false;
        step = startTry(step);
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

int64_t CookieWait::nextWake() const {
    if (lastTry_)
        return limitMs_ + kLastTryMs;
    return nextPollMs_ < limitMs_ ? nextPollMs_ : limitMs_;
}

}  // namespace virelo
