// The sampling loop and its pacing, with clocks the test moves by hand.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QThread>
#include <filesystem>

#include "acquisition/live_session.h"
#include "acquisition/recording_run.h"
#include "acquisition/sample_reader.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_device_link.h"
#include "tests/support/temp_folder.h"
#include "traces/screen_pager.h"

namespace virelo {
namespace {

using testing::FakeClock;
using testing::FakeDeviceLink;
using testing::FakeTickTimer;
using testing::PumpUntil;
using testing::TempFolder;

struct CountingDrawer : TraceDrawer {
    int newScreens = 0;
    int steps = 0;
    void startNewScreen() override { ++newScreens; }
    void drawStep(const SampleFrame&, TraceCursor&) override { ++steps; }
};

// A session as the window runs it: the steps go to a screen pager.
class LiveSessionTest : public ::testing::Test {
  protected:
    LiveSessionTest() : pager_(&drawer_), session_(run_, device_, clock_, &timer_) {
        run_.beginLive();
        session_.addSink(&pager_);
        QObject::connect(&session_, &LiveSession::finished,
                         [this](LiveSession::End end) { ended_ = end; });
        QObject::connect(&session_, &LiveSession::frameDrawn, [this] { ++framesShown_; });
    }
    // Moves time on by count ticks and waits until the loop has run them.
    bool runTicks(int count) {
        int64_t target = session_.passes() + count;
        timer_.advanceMs(int64_t{count} * session_.schedule().periodNs() / 1'000'000);
        return PumpUntil([&] { return session_.passes() >= target; });
    }
    void begin(const TimeScale& scale = {}) {
        pager_.begin(scale.xStep());
        session_.setSamplesPerSecond(scale.samplesPerSecond);
        session_.begin();
    }
    const TraceCursor& cursor() const { return pager_.cursor(); }

    RunState run_;
    FakeDeviceLink device_;
    FakeClock clock_;
    FakeTickTimer timer_;
    CountingDrawer drawer_;
    ScreenPager pager_;
    LiveSession session_;
    std::optional<LiveSession::End> ended_;
    int framesShown_ = 0;
};

TEST_F(LiveSessionTest, ScreensOfTwoThousandAndOneTicksAtTheDefaults) {
    begin();
    EXPECT_EQ(cursor().xStep, 6);
    EXPECT_EQ(session_.schedule().periodNs(), 10'000'000);
    EXPECT_EQ(device_.reads(), 0);  // the recorder was checked before
    ASSERT_TRUE(runTicks(2001));
    EXPECT_EQ(cursor().traceX, 12006);
    EXPECT_EQ(drawer_.newScreens, 0);
    ASSERT_TRUE(runTicks(1));
    EXPECT_EQ(drawer_.newScreens, 1);
    EXPECT_EQ(cursor().traceX, 6);
    EXPECT_EQ(framesShown_, 2002);
}

// The recorder as the session's last sink: each complete block is told
// before it is written, and the screen that wraps during the recording
// begins with the last record written.
TEST_F(LiveSessionTest, AWrapDuringARecordingStartsTheScreenAtTheRecorderRecord) {
    SessionRecorder recorder(device_, clock_);
    TempFolder folder;
    const std::string path = folder.path() + "/wrap.txt";
    Status started = recorder.start(path, ReplacePolicy::KeepExisting, "", {}, clock_.localNow());
    ASSERT_TRUE(started.ok()) << started.message();
    std::vector<uintmax_t> sizesWhenTold;
    std::vector<int64_t> written;
    QObject::connect(&recorder, &SessionRecorder::blockCompleted, [&](const SampleBlock&) {
        sizesWhenTold.push_back(std::filesystem::file_size(path));
    });
    QObject::connect(&recorder, &SessionRecorder::recordWritten,
                     [&](int64_t record) { written.push_back(record); });
    recorder.begin();
    session_.setRecorder(&recorder);
    begin();
    // 2002 ticks: three records written (2, 3, 4 after the header), then the
    // wrap.
    ASSERT_TRUE(runTicks(2002));
    EXPECT_EQ(drawer_.newScreens, 1);
    EXPECT_EQ(pager_.screenStartRecord(), 4);
    EXPECT_EQ(written, (std::vector<int64_t>{2, 3, 4}));
    EXPECT_EQ(sizesWhenTold, (std::vector<uintmax_t>{4104, 2 * 4104, 3 * 4104}));
    EXPECT_TRUE(recorder.stop().ok());
}

// At 1000 frames a second the loop looks for frames once per screen refresh,
// not once per frame; every frame is still taken, in order.
TEST_F(LiveSessionTest, FastFramesAreTakenInBatchesOnePerRefresh) {
    begin(TimeScale{1000, 20});
    ASSERT_EQ(session_.schedule().periodNs(), 1'000'000);
    QElapsedTimer real;
    real.start();
    for (int tick = 0; tick < 200; ++tick) {
        timer_.advanceMs(1);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(1000);
    }
    ASSERT_TRUE(PumpUntil([&] { return session_.passes() == 200; }));
    EXPECT_EQ(session_.lastTick(), 200);
    EXPECT_EQ(drawer_.steps, 200);
    // One look per frame would be 200; per refresh, about one per 16 ms
    // (a coarse timer may fire a little early).
    const int64_t refreshes = real.elapsed() / (LiveSession::kBatchMs * 9 / 10) + 2;
    EXPECT_LE(session_.batches(), refreshes);
}

// Rates that do not divide a second run at their own rate: each deadline is
// reckoned from the start, so 300 a second gives 300 reads in a second, and 3
// a second a read every third of a second without drift.
TEST_F(LiveSessionTest, RatesThatDoNotDivideASecondRunAtTheirOwnRate) {
    struct Case {
        double rate;
        int64_t tick;
        int64_t offsetNs;
    };
    for (const Case& c : {Case{3, 1, 333'333'333}, Case{3, 3, 1'000'000'000},
                          Case{6, 1, 166'666'667}, Case{300, 300, 1'000'000'000},
                          Case{300, 300'000, 1'000'000'000'000}, Case{1000, 7, 7'000'000}}) {
        TickSchedule schedule{5'000, c.rate};
        EXPECT_EQ(schedule.offsetNs(c.tick), c.offsetNs) << c.rate;
        EXPECT_EQ(schedule.tickDueAt(schedule.deadlineNs(c.tick)), c.tick) << c.rate;
        EXPECT_EQ(schedule.tickDueAt(schedule.deadlineNs(c.tick) - 1), c.tick - 1) << c.rate;
    }
    begin(TimeScale{300, 20});
    timer_.advanceMs(1000);
    ASSERT_TRUE(PumpUntil([&] { return session_.passes() == 300; }));
    QThread::msleep(20);
    QCoreApplication::processEvents();
    EXPECT_EQ(session_.passes(), 300);
    EXPECT_EQ(device_.reads(), 300);
}

// A pause holds the display only: the reads and the passes go on (the
// recorder takes every frame), the steps wait for the display, which catches
// up with them in order when the pause ends.
TEST_F(LiveSessionTest, APauseHoldsTheDisplayNotTheReads) {
    begin();
    ASSERT_TRUE(runTicks(10));
    run_.setPaused(true);
    timer_.advanceMs(2000);
    ASSERT_TRUE(PumpUntil([&] { return session_.passes() == 210; }));
    EXPECT_EQ(session_.displayBacklog(), 200u);
    EXPECT_EQ(drawer_.steps, 10);
    EXPECT_EQ(session_.reader().waiting(), 0u);
    run_.setPaused(false);
    ASSERT_TRUE(PumpUntil([&] { return drawer_.steps == 210; }));
    EXPECT_EQ(session_.displayBacklog(), 0u);
    EXPECT_EQ(session_.lastTick(), 210);
    EXPECT_EQ(session_.framesLost(), 0u);
    EXPECT_EQ(framesShown_, 210);
}

// When the program itself is held up (nothing runs the loop), frames wait in
// the reader's ring; those beyond it are lost, counted once, and the tick
// numbers jump over them.
TEST(LiveSessionGaps, FramesLostWhileTheLoopIsHeldUpAreReportedOnce) {
    RunState run;
    run.beginLive();
    FakeDeviceLink device;
    FakeClock clock;
    FakeTickTimer timer;
    LiveSession session(run, device, clock, &timer, 50);
    std::vector<int64_t> missed;
    QObject::connect(&session, &LiveSession::framesMissed,
                     [&](int64_t count) { missed.push_back(count); });
    session.begin();
    timer.advanceMs(1000);
    while (device.reads() < 100)
        QThread::usleep(1000);  // no events: the loop cannot run
    ASSERT_TRUE(PumpUntil([&] { return session.passes() == 50; }));
    EXPECT_TRUE(missed.empty());
    timer.advanceMs(10);
    ASSERT_TRUE(PumpUntil([&] { return session.passes() == 51; }));
    EXPECT_EQ(missed, (std::vector<int64_t>{50}));
    EXPECT_EQ(session.lastTick(), 101);
    session.stopNow();
}

TEST_F(LiveSessionTest, StopWhilePausedEndsTheSessionAtOnce) {
    begin();
    ASSERT_TRUE(runTicks(5));
    run_.setPaused(true);
    run_.requestStop();
    ASSERT_TRUE(ended_.has_value());
    EXPECT_EQ(*ended_, LiveSession::End::Stopped);
    EXPECT_FALSE(run_.paused());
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
    pager_.setXStep(TimeScale{100, 0.4}.xStep());
    ASSERT_TRUE(runTicks(1));
    EXPECT_EQ(cursor().xStep, 300);
}

// A sink that can no longer take the steps (a recording that cannot be
// written) ends the session after telling why; the sinks after it never see
// that step.
TEST_F(LiveSessionTest, ASinkThatFailsEndsTheSessionWithItsMessage) {
    struct FailingSink : StepSink {
        int taken = 0;
        Status takeStep(const SampleStep&) override {
            return ++taken < 3 ? Status() : Status::Failure("disco pieno");
        }
    } failing;
    struct CountingSink : StepSink {
        int taken = 0;
        Status takeStep(const SampleStep&) override {
            ++taken;
            return {};
        }
    } after;
    session_.addSink(&failing);
    session_.addSink(&after);
    QString failure;
    QObject::connect(&session_, &LiveSession::recordingFailed,
                     [&](const QString& message) { failure = message; });
    begin();
    timer_.advanceMs(100);
    ASSERT_TRUE(PumpUntil([&] { return ended_.has_value(); }));
    EXPECT_EQ(*ended_, LiveSession::End::WriteFailed);
    EXPECT_EQ(failure, "disco pieno");
    EXPECT_EQ(failing.taken, 3);
    EXPECT_EQ(after.taken, 2);
    EXPECT_EQ(session_.passes(), 3);
}

// A source that delivers fewer samples a second than the session reads is
// told once (the reads repeat its samples between two of them), and again
// only after it has caught up.
TEST_F(LiveSessionTest, ASourceSlowerThanTheReadsIsToldOnce) {
    std::vector<double> told;
    QObject::connect(&session_, &LiveSession::sourceSlowerThanReads,
                     [&](double perSecond) { told.push_back(perSecond); });
    auto queue = [&](int32_t centiHz, int count) {
        SampleFrame frame{};
        frame[kSourceRatePosition] = centiHz;
        for (int n = 0; n < count; ++n)
            device_.queueFrame(frame);
    };
    queue(1000, 20);   // 10 a second, read 100 times a second
    queue(10000, 10);  // as fast as the reads
    queue(1000, 10);
    begin();
    ASSERT_TRUE(runTicks(40));
    EXPECT_EQ(told, (std::vector<double>{10, 10}));
}

}  // namespace
}  // namespace virelo
