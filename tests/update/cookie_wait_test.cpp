// The schedule of the wait for the update page's cookie, run on simulated
// time against servers of different speeds.

#include "update/cookie_wait.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace virelo {
namespace {

using Outcome = CookieWait::Outcome;
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

// A server whose page takes answerMs to come back and holds the cookie for
// tries that start at or after cookieFromMs.
struct Server {
    int64_t answerMs = 100;
    int64_t cookieFromMs = kNever;
};

struct WaitRun {
    std::vector<int64_t> tries;  // start times
    int aborts = 0;
    Outcome outcome = Outcome::Waiting;
    int64_t endMs = 0;
};

// Plays the wait from time 0: each step's wake-up and the end of the running
// try happen in time order (a try's end first when they fall together).
WaitRun Simulate(const Server& server) {
    CookieWait wait;
    WaitRun run;
    std::optional<int64_t> wakeAt;
    int64_t tryEnd = kNever;
    int64_t tryStart = 0;
    auto take = [&](const CookieWait::Step& step, int64_t now) {
        if (step.abortTry) {
            ++run.aborts;
            tryEnd = kNever;
        }
        if (step.startTry) {
            run.tries.push_back(now);
            tryStart = now;
            tryEnd = server.answerMs == kNever ? kNever : now + server.answerMs;
        }
        wakeAt = step.wakeAt;
        run.outcome = step.outcome;
        run.endMs = now;
    };
    take(wait.start(0), 0);
    for (int guard = 0; run.outcome == Outcome::Waiting && guard < 1000; ++guard) {
        int64_t wakeTime = wakeAt.value_or(kNever);
        if (tryEnd <= wakeTime && tryEnd != kNever) {
            int64_t now = tryEnd;
            tryEnd = kNever;
            take(wait.tryEnded(now, tryStart >= server.cookieFromMs), now);
        } else {
            EXPECT_NE(wakeTime, kNever) << "a wait without a wake-up";
            if (wakeTime == kNever)
                break;
            take(wait.wake(wakeTime), wakeTime);
        }
    }
    return run;
}

TEST(CookieWaitTest, TriesAtOnceEveryFiveSecondsAndOnceMoreAfterTheLimit) {
    WaitRun run = Simulate({.answerMs = 100});
    EXPECT_EQ(run.tries, (std::vector<int64_t>{0, 5000, 10000, 15000, 20000, 25000, 30000}));
    EXPECT_EQ(run.outcome, Outcome::TimedOut);
    EXPECT_EQ(run.endMs, 30100);
    EXPECT_EQ(run.aborts, 0);
}

TEST(CookieWaitTest, StopsAtTheFirstTryThatFindsTheCookie) {
    struct Case {
        int64_t cookieFromMs;
        std::vector<int64_t> tries;
        int64_t endMs;
    };
    const Case cases[] = {
        {0, {0}, 100},
        {12000, {0, 5000, 10000, 15000}, 15100},  // set after 12 s, found at 15 s
        {25000, {0, 5000, 10000, 15000, 20000, 25000}, 25100},
        {29000, {0, 5000, 10000, 15000, 20000, 25000, 30000}, 30100},  // the last try
    };
    for (const Case& c : cases) {
        WaitRun run = Simulate({.answerMs = 100, .cookieFromMs = c.cookieFromMs});
        EXPECT_EQ(run.tries, c.tries) << c.cookieFromMs;
        EXPECT_EQ(run.outcome, Outcome::Found) << c.cookieFromMs;
        EXPECT_EQ(run.endMs, c.endMs) << c.cookieFromMs;
    }
}

TEST(CookieWaitTest, OneTryAtATimeAndAPollThatFellDueFollowsItsEnd) {
    struct Case {
        int64_t answerMs;
        std::vector<int64_t> tries;
        int64_t endMs;
        int aborts;
    };
    const Case cases[] = {
        // 12 s a page: the polls at 5 and 10 s wait for the first try and the
        // next starts when it ends; the try out at the limit is dropped 5 s
        // after it.
        {12000, {0, 12000, 24000}, 35000, 1},
        // 6 s a page: the try out at the limit ends at 30 s, the last follows.
        {6000, {0, 6000, 12000, 18000, 24000, 30000}, 35000, 1},
        // 7 s: a try that ends just at the end starts nothing more.
        {7000, {0, 7000, 14000, 21000, 28000}, 35000, 0},
        // 4 s: the polls keep their grid; the last try runs at the limit.
        {4000, {0, 5000, 10000, 15000, 20000, 25000, 30000}, 34000, 0},
    };
    for (const Case& c : cases) {
        WaitRun run = Simulate({.answerMs = c.answerMs});
        EXPECT_EQ(run.tries, c.tries) << c.answerMs;
        EXPECT_EQ(run.outcome, Outcome::TimedOut) << c.answerMs;
        EXPECT_EQ(run.endMs, c.endMs) << c.answerMs;
        EXPECT_EQ(run.aborts, c.aborts) << c.answerMs;
    }

    WaitRun found = Simulate({.answerMs = 12000, .cookieFromMs = 10000});
    EXPECT_EQ(found.tries, (std::vector<int64_t>{0, 12000}));
    EXPECT_EQ(found.outcome, Outcome::Found);
    EXPECT_EQ(found.endMs, 24000);
}

TEST(CookieWaitTest, AServerThatNeverAnswersEndsTheWaitFiveSecondsAfterTheLimit) {
    WaitRun run = Simulate({.answerMs = kNever});
    EXPECT_EQ(run.tries, (std::vector<int64_t>{0}));
    EXPECT_EQ(run.outcome, Outcome::TimedOut);
    EXPECT_EQ(run.endMs, 35000);
    EXPECT_EQ(run.aborts, 1);
}

TEST(CookieWaitTest, LateWakeUpsAndLateAnswers) {
    CookieWait wait;
    CookieWait::Step step = wait.start(1000);
    EXPECT_TRUE(step.startTry);
    EXPECT_EQ(step.wakeAt, 6000);

    // An early wake-up changes nothing.
    step = wait.wake(3000);
    EXPECT_FALSE(step.startTry);
    EXPECT_EQ(step.wakeAt, 6000);

    step = wait.tryEnded(1200, false);
    EXPECT_FALSE(step.startTry);
    EXPECT_EQ(step.wakeAt, 6000);

    // A wake-up 12 s late: one try, and the schedule keeps its 5 s grid.
    step = wait.wake(18000);
    EXPECT_TRUE(step.startTry);
    EXPECT_EQ(step.wakeAt, 21000);

    // A try that crosses the limit before the limit's wake-up arrives: the
    // last try follows at once.
    step = wait.tryEnded(31500, false);
    EXPECT_TRUE(step.startTry);
    EXPECT_EQ(step.wakeAt, 36000);
    step = wait.wake(31000);  // the limit's wake-up, late: nothing more
    EXPECT_FALSE(step.startTry);
    EXPECT_EQ(step.outcome, Outcome::Waiting);
    step = wait.tryEnded(32000, false);
    EXPECT_EQ(step.outcome, Outcome::TimedOut);
    EXPECT_FALSE(step.wakeAt.has_value());

    // Nothing happens after the end.
    step = wait.tryEnded(33000, true);
    EXPECT_EQ(step.outcome, Outcome::TimedOut);
    EXPECT_FALSE(step.startTry);
}

TEST(CookieWaitTest, AWakeUpPastTheEndEndsTheWaitAndDropsTheTry) {
    CookieWait wait;
    wait.start(0);
    CookieWait::Step step = wait.wake(60000);  // the program was held for a minute
    EXPECT_EQ(step.outcome, Outcome::TimedOut);
    EXPECT_TRUE(step.abortTry);
    EXPECT_FALSE(wait.tryRunning());
}

}  // namespace
}  // namespace virelo
