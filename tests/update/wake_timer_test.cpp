// The program's wake-up timer: called from the event loop, once, and only
// for the latest request.

#include "update/wake_timer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "tests/support/event_pump.h"
#include "tests/support/fake_clock.h"

namespace virelo {
namespace {

using testing::FakeClock;
using testing::PumpUntil;

TEST(QtWakeTimerTest, CallsFromTheEventLoopOnceForTheLatestRequest) {
    FakeClock clock;
    QtWakeTimer timer(clock);
    EXPECT_EQ(timer.nowMs(), clock.nowMs());

    std::vector<int> calls;
    timer.wakeAt(clock.nowMs() + 3'600'000, [&] { calls.push_back(1); });
    timer.wakeAt(clock.nowMs() - 10, [&] { calls.push_back(2); });  // replaces, already due
    EXPECT_TRUE(calls.empty());                                     // never from inside wakeAt
    ASSERT_TRUE(PumpUntil([&] { return !calls.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, std::vector<int>{2});

    timer.wakeAt(clock.nowMs(), [&] { calls.push_back(3); });
    timer.cancel();
    timer.wakeAt(clock.nowMs(), [&] { calls.push_back(4); });
    ASSERT_TRUE(PumpUntil([&] { return calls.size() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, (std::vector<int>{2, 4}));
}

}  // namespace
}  // namespace virelo
