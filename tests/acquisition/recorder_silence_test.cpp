// A recorder that falls silent, delivers nothing new or goes away, and the
// check made before a session starts.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>

#include "acquisition/live_session.h"
#include "acquisition/recording_run.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_device_link.h"

namespace virelo {
namespace {

using testing::FakeClock;
using testing::FakeDeviceLink;
using testing::FakeTickTimer;
using testing::PumpUntil;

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
