// When the reader thread takes the machine for busy.

#include "acquisition/processor_wait.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace virelo {
namespace {

constexpr int64_t kMs = 1'000'000;

// Readings one window apart; each row gives the share of the window (in
// percent) the thread waited for a processor, and whether the watch then
// says busy.
TEST(BusyMachineWatch, BusyOnlyAfterEnoughBusyWindowsInARow) {
    struct Reading {
        int waitedPercent;
        bool busy;
    };
    const struct {
        const char* name;
        std::vector<Reading> readings;
    } cases[] = {
        {"idle", {{0, false}, {1, false}, {2, false}, {3, false}, {0, false}}},
        {"one busy window", {{0, false}, {50, false}, {0, false}, {50, false}, {1, false}}},
        {"two in a row", {{0, false}, {4, false}, {4, true}}},
        {"a long busy spell", {{0, false}, {90, false}, {90, true}, {90, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BusyMachineWatch watch;
        int64_t now = 5 * kMs;
        int64_t waited = 0;
        ASSERT_TRUE(watch.due(now));
        for (const Reading& r : c.readings) {
            waited += BusyMachineWatch::kWindowNs * r.waitedPercent / 100;
            EXPECT_EQ(watch.busy(now, waited), r.busy);
            EXPECT_FALSE(watch.due(now + BusyMachineWatch::kWindowNs - 1));
            now += BusyMachineWatch::kWindowNs;
            EXPECT_TRUE(watch.due(now));
        }
    }
}

// A reading taken late covers the whole time since the one before.
TEST(BusyMachineWatch, ALateReadingIsMeasuredOverItsWholeWindow) {
    BusyMachineWatch watch;
    EXPECT_FALSE(watch.busy(0, 0));
    EXPECT_FALSE(watch.busy(1000 * kMs, 20 * kMs));  // 2 % of a second
    EXPECT_FALSE(watch.busy(2000 * kMs, 60 * kMs));  // 4 %
    EXPECT_TRUE(watch.busy(3000 * kMs, 100 * kMs));  // 4 % again
}

// Two threads that both want the one processor they may use: each waits for
// it about half of the time, and the kernel's figure shows it.
TEST(ThreadProcessorWait, GrowsWhileAnotherThreadHoldsTheProcessor) {
    cpu_set_t all, one;
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof all, &all), 0);
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    if (pthread_setaffinity_np(pthread_self(), sizeof one, &one) != 0)
        GTEST_SKIP() << "this system does not let a thread choose its processor";
    // Both threads inherit the one processor.
    std::atomic<bool> stop{false};
    std::thread rival([&] {
        while (!stop.load(std::memory_order_relaxed)) {
        }
    });
    std::optional<int64_t> before, after;
    std::thread measured([&] {
        ThreadProcessorWait wait;
        before = wait.waitedNs();
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < until) {
        }
        after = wait.waitedNs();
    });
    pthread_setaffinity_np(pthread_self(), sizeof all, &all);
    measured.join();
    stop = true;
    rival.join();
    if (!before)
        GTEST_SKIP() << "this system does not tell how long a thread waits";
    ASSERT_TRUE(after.has_value());
    EXPECT_GE(*after - *before, 50 * kMs);
}

}  // namespace
}  // namespace virelo
