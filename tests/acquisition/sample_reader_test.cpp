// The paced reader thread of a live session, on a timer the test moves.

#include <gtest/gtest.h>
#include <unistd.h>

#include "acquisition/sample_reader.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_device_link.h"

namespace virelo {
namespace {

using testing::FakeDeviceLink;
using testing::FakeTickTimer;
using testing::PumpUntil;

TEST(SampleReader, ReadsAtEveryDeadlineAndCatchesUpAfterAStall) {
    FakeDeviceLink device;
    FakeTickTimer timer;
    SampleReader reader(device, &timer);
    reader.start(TickSchedule{timer.nowNs(), 100});
    timer.advanceMs(10);
    ASSERT_TRUE(PumpUntil([&] { return reader.waiting() == 1; }));
    // A stall of two seconds: the 200 ticks that fell due are read back to
    // back, each with its own tick number and its lateness.
    timer.advanceMs(2000);
    ASSERT_TRUE(PumpUntil([&] { return reader.waiting() == 201; }));
    reader.stop();
    TickFrame frame;
    for (int64_t tick = 1; tick <= 201; ++tick) {
        ASSERT_TRUE(reader.pop(frame));
        EXPECT_EQ(frame.tick, tick);
        EXPECT_EQ(frame.lateNs, tick == 1 ? 0 : (201 - tick) * 10'000'000);
    }
    EXPECT_FALSE(reader.pop(frame));
    EXPECT_EQ(reader.dropped(), 0u);
    EXPECT_EQ(device.reads(), 201);
}

TEST(SampleReader, AFullRingDropsTheNewestFramesAndCountsThem) {
    FakeDeviceLink device;
    FakeTickTimer timer;
    SampleReader reader(device, &timer, 10);
    reader.start(TickSchedule{timer.nowNs(), 100});
    timer.advanceMs(200);
    ASSERT_TRUE(PumpUntil([&] { return device.reads() == 20; }));
    reader.stop();
    EXPECT_EQ(reader.waiting(), 10u);
    EXPECT_EQ(reader.dropped(), 10u);
    TickFrame frame;
    ASSERT_TRUE(reader.pop(frame));
    EXPECT_EQ(frame.tick, 1);
}

// The number the reader's descriptor holds (0 when it was not signalled);
// reading it clears it.
uint64_t Signals(SampleReader& reader) {
    uint64_t count = 0;
    return read(reader.notifyFd(), &count, sizeof count) == sizeof count ? count : 0;
}

TEST(SampleReader, SignalsTheFirstFrameAfterTheConsumerAskedAndNoneWhileItTakesThem) {
    FakeDeviceLink device;
    FakeTickTimer timer;
    SampleReader reader(device, &timer);
    reader.start(TickSchedule{timer.nowNs(), 100});
    timer.advanceMs(30);
    ASSERT_TRUE(PumpUntil([&] { return reader.waiting() == 3; }));
    EXPECT_EQ(Signals(reader), 1u);  // the first frame only: the consumer was not asked again
    TickFrame frame;
    ASSERT_TRUE(reader.pop(frame));
    EXPECT_TRUE(reader.wakeOnNextFrame());  // two still waiting: take them now
    EXPECT_EQ(Signals(reader), 0u);
    while (reader.pop(frame)) {
    }
    EXPECT_FALSE(reader.wakeOnNextFrame());
    timer.advanceMs(20);
    ASSERT_TRUE(PumpUntil([&] { return reader.waiting() == 2; }));
    reader.stop();
    EXPECT_EQ(Signals(reader), 1u);
    EXPECT_EQ(frame.tick, 3);
    ASSERT_TRUE(reader.pop(frame));
    EXPECT_EQ(frame.tick, 4);
}

// Counts what the pager asked to draw.

}  // namespace
}  // namespace virelo
