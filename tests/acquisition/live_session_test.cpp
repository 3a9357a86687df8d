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
    reader.start(10'000'000, timer.nowNs());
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
        timer_.advanceMs(int64_t{count} * session_.tickPeriodMs());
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
    EXPECT_EQ(session_.tickPeriodMs(), 10);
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
    session_.addSink(&recorder);
    begin();
    // 2002 ticks: three records written (2, 3, 4 after the header), then the
    // wrap.
    ASSERT_TRUE(runTicks(2002));
    EXPECT_EQ(drawer_.newScreens, 1);
    EXPECT_EQ(pager_.screenStartRecord(), 4);
    EXPECT_EQ(written, (std::vector<int64_t>{2, 3, 4}));
    EXPECT_EQ(sizesWhenTold, (std::vector<uintmax_t>{4104, 2 * 4104, 3 * 4104}));
    recorder.stop();
}

// At 1000 frames a second the loop looks for frames once per screen refresh,
// not once per frame; every frame is still taken, in order.
TEST_F(LiveSessionTest, FastFramesAreTakenInBatchesOnePerRefresh) {
    begin(TimeScale{1000, 20});
    ASSERT_EQ(session_.tickPeriodMs(), 1);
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

TEST_F(LiveSessionTest, RatesThatDoNotDivideASecondGiveARoundedPeriod) {
    begin(TimeScale{3, 20});
    EXPECT_EQ(session_.tickPeriodMs(), 333);
    EXPECT_EQ(cursor().xStep, 200);  // 12000 / 60
    session_.stopNow();
    LiveSession six(run_, device_, clock_, &timer_);
    six.setSamplesPerSecond(6);
    six.begin();
    EXPECT_EQ(six.tickPeriodMs(), 167);
}

TEST_F(LiveSessionTest, APauseHoldsThePassesNotTheReads) {
    begin();
    ASSERT_TRUE(runTicks(10));
    run_.setPaused(true);
    timer_.advanceMs(2000);
    ASSERT_TRUE(PumpUntil([&] { return session_.reader().waiting() == 200; }));
    EXPECT_EQ(session_.passes(), 10);
    run_.setPaused(false);
    ASSERT_TRUE(PumpUntil([&] { return session_.passes() == 210; }));
    EXPECT_EQ(session_.lastTick(), 210);
    EXPECT_EQ(session_.framesLost(), 0u);
}

TEST(LiveSessionGaps, FramesLostDuringALongPauseAreReportedOnce) {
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
    run.setPaused(true);
    timer.advanceMs(1000);
    ASSERT_TRUE(PumpUntil([&] { return device.reads() == 100; }));
    run.setPaused(false);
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

}  // namespace
}  // namespace virelo

namespace virelo {
namespace {

// A session that draws nothing, on fakes the test drives.
class LiveSessionRecorder : public ::testing::Test {
  protected:
    LiveSessionRecorder() { run.beginLive(); }

    RunState run;
    FakeDeviceLink device;
    FakeClock clock;
    FakeTickTimer timer;
    LiveSession session{run, device, clock, &timer};
};

// A recorder that falls silent: the frames it did not deliver are never
// handed on, the ticks of the silence are skipped and counted, and the
// session goes on at the schedule's next tick.
TEST_F(LiveSessionRecorder, ASilenceIsSkippedAndCountedNeverMadeUp) {
    for (int n = 1; n <= 10; ++n)
        device.queueChannels(n, n, n, n);
    // Three reads the server does not answer in time: each waits 500 ms.
    device.queueOutcome(ReadOutcome{ReadStatus::Late}, 3);
    for (int n = 11; n <= 20; ++n)
        device.queueChannels(n, n, n, n);
    std::atomic<int64_t> silentSinceSeen{0};
    device.setOnRead([&](const ReadOutcome& next) {
        if (next.status == ReadStatus::Late) {
            silentSinceSeen = std::max<int64_t>(silentSinceSeen, session.reader().silentSinceNs());
            timer.advanceMs(500);
        }
    });
    std::vector<int> drawn;
    struct Sink : StepSink {
        std::vector<int>* drawn;
        Status takeStep(const SampleStep& step) override {
            drawn->push_back(ChannelSample(step.frame, 1));
            return {};
        }
    } sink;
    sink.drawn = &drawn;
    session.addSink(&sink);
    std::vector<std::pair<int64_t, int64_t>> answered;
    int framesMissed = 0;
    QObject::connect(&session, &LiveSession::recorderAnswered,
                     [&](int64_t ms, int64_t missing) { answered.emplace_back(ms, missing); });
    QObject::connect(&session, &LiveSession::framesMissed, [&](int64_t) { ++framesMissed; });
    session.begin();
    timer.advanceMs(100);  // ticks 1..10
    ASSERT_TRUE(PumpUntil([&] { return session.passes() == 10; }));
    timer.advanceMs(10);  // tick 11: silent for 1.5 s, then frame 11
    ASSERT_TRUE(PumpUntil([&] { return session.passes() == 11; }));
    timer.advanceMs(90);
    ASSERT_TRUE(PumpUntil([&] { return session.passes() == 20; }));
    session.stopNow();

    std::vector<int> expected;
    for (int n = 1; n <= 20; ++n)
        expected.push_back(n);
    EXPECT_EQ(drawn, expected);  // every drawn sample was delivered, once
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].first, 1500);
    // Tick 11 was due at 110 ms; the frame came at 1610 ms and took tick 161.
    EXPECT_EQ(answered[0].second, 150);
    EXPECT_EQ(framesMissed, 0);
    EXPECT_EQ(session.lastTick(), 170);
    EXPECT_EQ(silentSinceSeen.load(), 110'000'000);
    EXPECT_EQ(session.reader().silentSinceNs(), 0);
}

// A source with nothing new is asked again at every tick; nothing of the
// silence reaches the traces.
TEST_F(LiveSessionRecorder, NothingNewIsAskedAgainAtTheTicks) {
    device.queueChannels(7, 7, 7, 7);
    device.queueOutcome(ReadOutcome{ReadStatus::NothingNew}, 5);
    device.queueChannels(8, 8, 8, 8);
    int64_t missing = -1;
    QObject::connect(&session, &LiveSession::recorderAnswered,
                     [&](int64_t, int64_t count) { missing = count; });
    session.begin();
    timer.advanceMs(10);
    ASSERT_TRUE(PumpUntil([&] { return session.passes() == 1; }));
    for (int i = 0; i < 6; ++i) {
        timer.advanceMs(10);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(PumpUntil([&] { return session.passes() == 2; }));
    EXPECT_EQ(ChannelSample(session.currentFrame(), 1), 8);
    EXPECT_EQ(device.reads(), 7);
    EXPECT_EQ(missing, 5);
    session.stopNow();
}

// A recorder that is gone ends the session after the frames it delivered.
TEST_F(LiveSessionRecorder, AGoneRecorderEndsTheSessionWithItsReason) {
    for (int n = 1; n <= 5; ++n)
        device.queueChannels(n, n, n, n);
    device.failFromNowOn(ReadOutcome{ReadStatus::ServerGone, DeviceProblem::ServerGone});
    QString gone;
    std::optional<LiveSession::End> ended;
    QObject::connect(&session, &LiveSession::recorderGone,
                     [&](const QString& message) { gone = message; });
    QObject::connect(&session, &LiveSession::finished, [&](LiveSession::End end) { ended = end; });
    session.begin();
    timer.advanceMs(100);
    ASSERT_TRUE(PumpUntil([&] { return ended.has_value(); }));
    EXPECT_EQ(*ended, LiveSession::End::RecorderGone);
    EXPECT_EQ(session.passes(), 5);
    EXPECT_TRUE(gone.contains("VX310E")) << gone.toStdString();
}

TEST(CheckRecorder, StartsAServerWhenNoneServesAndSaysWhyItCannot) {
    struct Case {
        const char* what;
        std::vector<ReadOutcome> reads;
        bool ok;
        bool starts;
        const char* message;  // a piece of it
    };
    const ReadOutcome notServed{ReadStatus::NotServed};
    const Case cases[] = {
        {"a server that serves", {ReadOutcome{}}, true, false, ""},
        {"none yet: one is started", {notServed, notServed, ReadOutcome{}}, true, true, ""},
        {"a server that died: a new one",
         {ReadOutcome{ReadStatus::ServerGone}, ReadOutcome{}},
         true,
         true,
         ""},
        {"no server program",
         {notServed, ReadOutcome{ReadStatus::NotServed, DeviceProblem::ServerMissing}},
         false,
         true,
         "non si trova"},
        {"a replay file that is missing",
         {notServed, notServed,
          ReadOutcome{ReadStatus::NotServed, DeviceProblem::SourceFileMissing}},
         false,
         true,
         "non si apre"},
        {"another program",
         {ReadOutcome{ReadStatus::InUse, DeviceProblem::InUse}},
         false,
         false,
         "altro programma"},
    };
    for (const Case& c : cases) {
        FakeDeviceLink device;
        for (const ReadOutcome& read : c.reads) {
            if (read.fresh())
                device.queueChannels(1, 2, 3, 4);
            else
                device.queueOutcome(read);
        }
        Status status = CheckRecorder(device);
        EXPECT_EQ(status.ok(), c.ok) << c.what << ": " << status.message();
        EXPECT_NE(status.message().find(c.message), std::string::npos) << c.what;
        auto calls = device.calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "StartDevice"), c.starts ? 1 : 0)
            << c.what;
    }
}

}  // namespace
}  // namespace virelo
