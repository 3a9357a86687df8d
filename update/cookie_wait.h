#pragma once

#include <cstdint>
#include <optional>

namespace virelo {

// The wait for the update page's cookie, as a schedule of tries: one at
// once, then one every kPollMs until kLimitMs after the start, and one last
// try once the limit has passed. One try runs at a time: a poll (or the
// last try) that falls due while a try is out runs as soon as that try ends.
// Whatever a try is doing, the wait ends kLastTryMs after the limit, so it
// never outlasts the limit by more.
//
// Plain logic on a millisecond clock: the caller feeds it the start, its
// wake-ups and the end of each try, and carries out the returned step.
class CookieWait {
  public:
    static constexpr int64_t kLimitMs = 30'000;
    static constexpr int64_t kPollMs = 5'000;
    static constexpr int64_t kLastTryMs = 5'000;

    enum class Outcome { Waiting, Found, TimedOut };

    struct Step {
        bool startTry = false;          // start a try now
        bool abortTry = false;          // end the running try without a result
        std::optional<int64_t> wakeAt;  // the next wake-up (replaces any earlier one)
        Outcome outcome = Outcome::Waiting;
    };

    Step start(int64_t nowMs);
    // A wake-up at (or, when late, after) the time the last step asked for.
    Step wake(int64_t nowMs);
    // The running try has ended; cookieFound when the page gave a cookie.
    Step tryEnded(int64_t nowMs, bool cookieFound);

    bool tryRunning() const { return tryRunning_; }
    bool done() const { return outcome_ != Outcome::Waiting; }

  private:
    Step finish(Outcome outcome);
    Step startTry(Step step);
    Step startLastTry(Step step);
    int64_t nextWake() const;

    int64_t limitMs_ = 0;
    int64_t nextPollMs_ = 0;
    bool tryRunning_ = false;
    bool pollDue_ = false;
    bool pastLimit_ = false;
    bool lastTryStarted_ = false;
    Outcome outcome_ = Outcome::Waiting;
};

}  // namespace virelo
