// The sampling loop and its pacing, with clocks the test moves by hand.

#include <gtest/gtest.h>

#include "acquisition/live_session.h"
#include "acquisition/sample_reader.h"
#include "common/trace_geometry.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_device_link.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

using testing::FakeClock;
using testing::FakeDeviceLink;
using testing::FakeTickTimer;
using testing::PumpUntil;
using testing::TempFolder;

TEST(SampleReader, ReadsAtEveryDeadlineAndCatchesUpAfterAStall) {
    FakeDeviceLink device;
    FakeTickTimer timer;
    SampleReader reader(device, &timer);
    reader.start(10'000'000, timer.nowNs());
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
    reader.start(10'000'000, timer.nowNs());
    timer.advanceMs(200);
    ASSERT_TRUE(PumpUntil([&] { return device.reads() == 20; }));
    reader.stop();
    EXPECT_EQ(reader.waiting(), 10u);
    EXPECT_EQ(reader.dropped(), 10u);
    TickFrame frame;
    ASSERT_TRUE(reader.pop(frame));
    EXPECT_EQ(frame.tick, 1);
}

// Counts what the loop asked to draw; each step advances the cursor as the
// trace display does.
struct CountingSink : TraceSink {
    explicit CountingSink(TraceCursor& c) : cursor(c) {}
    TraceCursor& cursor;
    int newScreens = 0;
    int steps = 0;
    void startNewScreen() override { ++newScreens; }
    void drawSampleStep(const SampleFrame&) override {
        ++steps;
        cursor.advance();
    }
};

class LiveSessionTest : public ::testing::Test {
  protected:
    LiveSessionTest() : sink_(cursor_), session_(state_, cursor_, device_, clock_, &timer_) {
        state_.stopRequested = false;
        session_.setTraceSink(&sink_);
        QObject::connect(&session_, &LiveSession::finished,
                         [this](LiveSession::End end) { ended_ = end; });
        QObject::connect(&session_, &LiveSession::frameDrawn, [this] { ++framesShown_; });
    }
    // Moves time on by count ticks and waits until the loop has run them.
    bool runTicks(int count) {
        int64_t target = session_.passes() + count;
        timer_.advanceMs(int64_t{count} * session_.tickPeriodMs());
        return PumpUntil([&] { return session_.passes() >= target; });
    }
    void begin(const TimeScale& scale = {}) {
        session_.setTimeScale(scale);
        session_.begin(SampleFrame{});
    }

    ProgramState state_;
    TraceCursor cursor_;
    FakeDeviceLink device_;
    FakeClock clock_;
    FakeTickTimer timer_;
    CountingSink sink_;
    LiveSession session_;
    std::optional<LiveSession::End> ended_;
    int framesShown_ = 0;
};

TEST_F(LiveSessionTest, ScreensOfTwoThousandAndOneTicksAtTheDefaults) {
    begin();
    EXPECT_EQ(cursor_.xStep, 6);
    EXPECT_EQ(session_.tickPeriodMs(), 10);
    EXPECT_EQ(device_.reads(), 0);  // the first frame is the caller's
    ASSERT_TRUE(runTicks(2001));
    EXPECT_EQ(cursor_.traceX, 12006);
    EXPECT_EQ(sink_.newScreens, 0);
    ASSERT_TRUE(runTicks(1));
    EXPECT_EQ(sink_.newScreens, 1);
    EXPECT_EQ(cursor_.traceX, 6);
    EXPECT_EQ(framesShown_, 2002);
}

TEST_F(LiveSessionTest, AWrapDuringARecordingStartsTheScreenAtTheRecorderRecord) {
    SessionRecorder recorder(device_, state_);
    TempFolder folder;
    Status started = recorder.start(folder.path() + "/wrap.txt", ReplacePolicy::KeepExisting, "",
                                    {}, clock_.localNow());
    ASSERT_TRUE(started.ok()) << started.message();
    recorder.begin();
    session_.setRecorder(&recorder);
    begin();
    // 2002 ticks: four records written (1 + 4 after the header), then the wrap.
    ASSERT_TRUE(runTicks(2002));
    EXPECT_EQ(sink_.newScreens, 1);
    EXPECT_EQ(state_.screenStartRecord, 4);
    recorder.stop();
}

TEST_F(LiveSessionTest, RatesThatDoNotDivideASecondGiveARoundedPeriod) {
    begin(TimeScale{3, 20});
    EXPECT_EQ(session_.tickPeriodMs(), 333);
    EXPECT_EQ(cursor_.xStep, 200);  // 12000 / 60
    session_.stopNow();
    LiveSession six(state_, cursor_, device_, clock_, &timer_);
    six.setTimeScale(TimeScale{6, 20});
    six.begin(SampleFrame{});
    EXPECT_EQ(six.tickPeriodMs(), 167);
}

TEST_F(LiveSessionTest, APauseHoldsThePassesNotTheReads) {
    begin();
    ASSERT_TRUE(runTicks(10));
    state_.paused = true;
    timer_.advanceMs(2000);
    ASSERT_TRUE(PumpUntil([&] { return session_.reader().waiting() == 200; }));
    EXPECT_EQ(session_.passes(), 10);
    state_.paused = false;
    session_.poke();
    ASSERT_TRUE(PumpUntil([&] { return session_.passes() == 210; }));
    EXPECT_EQ(session_.lastTick(), 210);
    EXPECT_EQ(session_.framesLost(), 0u);
}

TEST(LiveSessionGaps, FramesLostDuringALongPauseAreReportedOnce) {
    ProgramState state;
    state.stopRequested = false;
    FakeDeviceLink device;
    FakeClock clock;
    FakeTickTimer timer;
    TraceCursor cursor;
    LiveSession session(state, cursor, device, clock, &timer, 50);
    std::vector<int64_t> missed;
    QObject::connect(&session, &LiveSession::framesMissed,
                     [&](int64_t count) { missed.push_back(count); });
    session.begin(SampleFrame{});
    state.paused = true;
    timer.advanceMs(1000);
    ASSERT_TRUE(PumpUntil([&] { return device.reads() == 100; }));
    state.paused = false;
    session.poke();
    ASSERT_TRUE(PumpUntil([&] { return session.passes() == 50; }));
    EXPECT_TRUE(missed.empty());
    timer.advanceMs(10);
    ASSERT_TRUE(PumpUntil([&] { return session.passes() == 51; }));
    EXPECT_EQ(missed, (std::vector<int64_t>{50}));
    EXPECT_EQ(session.lastTick(), 101);
    session.stopNow();
}

TEST_F(LiveSessionTest, StopWhilePausedEndsTheSession) {
    begin();
    ASSERT_TRUE(runTicks(5));
    state_.paused = true;
    // Stop clears Paused and sets StopRequested; the loop ends at its next pass.
    state_.paused = false;
    state_.stopRequested = true;
    session_.poke();
    ASSERT_TRUE(PumpUntil([&] { return ended_.has_value(); }));
    EXPECT_EQ(*ended_, LiveSession::End::Stopped);
    EXPECT_FALSE(session_.running());
    EXPECT_FALSE(session_.reader().running());
}

TEST_F(LiveSessionTest, TheSessionLimitEndsTheLoop) {
    session_.setLimitMs(60'000);
    begin();
    ASSERT_TRUE(runTicks(3));
    EXPECT_FALSE(ended_.has_value());
    clock_.advanceMs(60'000);
    ASSERT_TRUE(runTicks(1));
    ASSERT_TRUE(ended_.has_value());
    EXPECT_EQ(*ended_, LiveSession::End::LimitReached);
}

TEST_F(LiveSessionTest, ASecondsPerScreenChangeTakesEffectAtTheNextTick) {
    begin();
    ASSERT_TRUE(runTicks(3));
    session_.setTimeScale(TimeScale{100, 0.4});
    ASSERT_TRUE(runTicks(1));
    EXPECT_EQ(cursor_.xStep, 300);
}

}  // namespace
}  // namespace virelo
