// The playback loop over fixture recordings, with a view that records what
// it was asked to draw.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QElapsedTimer>
#include <filesystem>
#include <fstream>

#include "playback/playback_engine.h"
#include "recording/recording_tail.h"
#include "tests/playback/recording_fixture.h"
#include "tests/support/event_pump.h"
#include "tests/support/temp_folder.h"
#include "traces/trace_geometry.h"

namespace virelo {
namespace {

using testing::DefaultFixtureByte;
using testing::PumpUntil;
using testing::WriteRecordingFixture;

// One drawn step: the record it came from, its position, the frame.
struct Drawn {
    int64_t record;
    int position;
    SampleFrame frame;
};

// Records what playback drew through the screen pager, and what it told.
class ProbeView : public TraceDrawer {
  public:
    // The connections have no receiver object, so they last as long as the engine does. No signal
    // may reach these lambdas once the view is gone.
    explicit ProbeView(PlaybackEngine& engine) : engine_(&engine) {
        QObject::connect(engine_, &PlaybackEngine::recordRead,
                         [this](int64_t next, const std::string& hhmmss) {
                             shownRecord = next;
                             time = hhmmss;
                         });
        // Only the first sample is kept. With the default fixture bytes every channel 1 sample
        // equals the record number, so that one value tells which record was analysed.
        QObject::connect(engine_, &PlaybackEngine::recordFollowed,
                         [this](const SampleBlock& channel1) { analysed.push_back(channel1[0]); });
        QObject::connect(engine_, &PlaybackEngine::zoomCorrected, [this] { ++zoomResets; });
    }

    // At this moment the counter still names the record the new screen will begin with, so it is
    // stored as it is, unlike in drawStep.
    void startNewScreen() override { screenStarts.push_back(engine_->position().recordCounter); }
    // The counter has already moved past the record being drawn, hence the minus one: while record
    // 2 is on screen the counter reads 3. The block position needs no correction and runs from 1
    // to 512.
    void drawStep(const SampleFrame& frame, TraceCursor&) override {
        const PlaybackPosition& p = engine_->position();
        drawn.push_back({p.recordCounter - 1, p.blockPosition, frame});
    }

    std::vector<int64_t> screenStarts;
    std::vector<Drawn> drawn;
    std::vector<int> analysed;  // channel 1 of each analysed record: its number
    int64_t shownRecord = 0;
    std::string time;
    int zoomResets = 0;

  private:
    PlaybackEngine* engine_;
};

// Joins a real engine and pager to the probe view and drives them through the Qt event loop. A
// test writes a file, calls play(), then finish(), and only then looks at what the view gathered.
// Members are built in the order they are declared: the engine needs the run state and the pager,
// and the view needs the engine to connect to.
class PlaybackEngineTest : public ::testing::Test {
  protected:
    PlaybackEngineTest() : engine_(run_, pager_), view_(engine_) {
        pager_.setDrawer(&view_);
        // Speed 0 is the fastest setting. Tests that must catch playback still under way set a
        // slower one before play().
        engine_.setSpeed(0);
        QObject::connect(&engine_, &PlaybackEngine::finished,
                         [this](PlaybackEngine::End end) { ended_ = end; });
    }
    std::string file(const std::string& name) { return folder_.path() + "/" + name; }
    // Plays from the first data record at the left edge.
    void play(const std::string& path, double secondsPerScreen = 20) {
        // The scale is 100 samples a second, so the default 20 seconds make a screen of 2000
        // samples.
        engine_.setTimeScale(TimeScale{100, secondsPerScreen});
        // A failed assertion leaves only this helper, not the test that called it. The engine is
        // then not run, and the caller notices because finish() finds no ending.
        ASSERT_TRUE(engine_.open(path).ok());
        run_.beginPlayback();
        engine_.run();
    }
    // Returns false if no finished signal arrived while events were pumped, so callers assert on
    // it before they read ended_.
    bool finish() {
        return PumpUntil([&] { return ended_.has_value(); });
    }

    testing::TempFolder folder_;
    RunState run_;
    ScreenPager pager_;
    PlaybackEngine engine_;
    ProbeView view_;
    // Empty until the finished signal arrives. A test that plays more than once must reset it, or
    // finish() would succeed on the earlier ending.
    std::optional<PlaybackEngine::End> ended_;
};

TEST_F(PlaybackEngineTest, AHeaderOnlyFileEndsAtOnce) {
    // The file holds record 1, the header, and nothing else. It opens without error, and playback
    // then ends normally and closes the file by itself.
    WriteRecordingFixture(file("vuoto.txt"), 0, DefaultFixtureByte);
    play(file("vuoto.txt"));
    ASSERT_TRUE(finish());
    EXPECT_EQ(*ended_, PlaybackEngine::End::Finished);
    EXPECT_TRUE(view_.drawn.empty());
    EXPECT_FALSE(engine_.isOpen());
}

TEST_F(PlaybackEngineTest, AFileWithoutAWholeRecordCannotBeOpened) {
    // The temporary stream is closed at the end of the statement, so the 17 bytes are in the file
    // before open() looks at it. One record takes 4104.
    std::ofstream(file("rotto.txt")) << "meno di un record";
    Status opened = engine_.open(file("rotto.txt"));
    EXPECT_FALSE(opened.ok());
    EXPECT_FALSE(opened.message().empty());
    EXPECT_FALSE(engine_.isOpen());
}

TEST_F(PlaybackEngineTest, ASpecialFileIsRefusedAtOnce) {
    // A named pipe would keep the open waiting for a writer for good.
    const std::string pipe = file("tubo.txt");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directory(file("cartella.txt"));
    // One example of each kind: a pipe, a folder and a character device. The message must name the
    // path and say what it points to.
    for (const std::string& path : {pipe, file("cartella.txt"), std::string("/dev/urandom")}) {
        Status opened = engine_.open(path);
        EXPECT_FALSE(opened.ok()) << path;
        EXPECT_NE(opened.message().find(path + ": il percorso indica"), std::string::npos)
            << opened.message();
        EXPECT_FALSE(engine_.isOpen());
    }
}

TEST_F(PlaybackEngineTest, ScreensBeginWithAWholeRecord) {
    // Six data records are numbered 2 to 7, since record 1 is the header.
    WriteRecordingFixture(file("lunga.txt"), 6, DefaultFixtureByte);
    play(file("lunga.txt"));
    ASSERT_TRUE(finish());
    // The first screen: 2001 steps, records 2, 3, 4 whole and 465 samples of 5.
    ASSERT_EQ(view_.screenStarts.size(), 1u);
    // Only a change of screen is reported, not the first screen, so the single entry is the second
    // one. Record 5 stopped at sample 465, and its last 47 samples are not drawn: the new screen
    // takes up record 6 from sample 1.
    EXPECT_EQ(view_.screenStarts[0], 6);
    ASSERT_GE(view_.drawn.size(), 2002u);
    int perRecord[8] = {};
    // Counts the steps of the first screen by record: 3 * 512 = 1536, and 2001 - 1536 leaves 465
    // for record 5.
    for (size_t i = 0; i < 2001; ++i)
        ++perRecord[view_.drawn[i].record];
    EXPECT_EQ(perRecord[2], 512);
    EXPECT_EQ(perRecord[3], 512);
    EXPECT_EQ(perRecord[4], 512);
    EXPECT_EQ(perRecord[5], 465);
    EXPECT_EQ(view_.drawn[2001].record, 6);
    EXPECT_EQ(view_.drawn[2001].position, 1);
    EXPECT_EQ(pager_.screenStartRecord(), 6);
    // The last record is drawn to its end and nothing after it.
    EXPECT_EQ(view_.drawn.back().record, 7);
    EXPECT_EQ(view_.drawn.back().position, 512);
    // Records 6 and 7 fit on the second screen together, 1024 steps, so no third screen begins.
    EXPECT_EQ(view_.drawn.size(), 2001u + 2 * 512);
    EXPECT_EQ(*ended_, PlaybackEngine::End::Finished);
    // The record number shown ends one past the last record.
    EXPECT_EQ(view_.shownRecord, 8);
    // The stamp of record 7, written (7 - 1) * 5 = 30 seconds after ten.
    EXPECT_EQ(view_.time, "10:00:30");
    // Records read after the previous one was drawn to its end are analysed;
    // the first record of a screen is not.
    EXPECT_EQ(view_.analysed, (std::vector<int>{3, 4, 5, 7}));
}

TEST_F(PlaybackEngineTest, TheZoomFactorPicksSamplesAndTheLastOneOfEachRecord) {
    WriteRecordingFixture(file("zoom.txt"), 2, DefaultFixtureByte);
    engine_.setZoom(200);
    play(file("zoom.txt"));
    ASSERT_TRUE(finish());
    std::vector<int> positions;
    for (const Drawn& d : view_.drawn)
        positions.push_back(d.position);
    // The next step after 400 would be 600, beyond the block, so it is pulled back to 512.
    // Counting starts afresh in the following record, at 200 and not at 88.
    EXPECT_EQ(positions, (std::vector<int>{200, 400, 512, 200, 400, 512}));
}

TEST_F(PlaybackEngineTest, AZoomBelowOneOrNotANumberIsPutBackToOne) {
    WriteRecordingFixture(file("mezzo.txt"), 1, DefaultFixtureByte);
    engine_.setZoom(0.5);
    play(file("mezzo.txt"));
    ASSERT_TRUE(finish());
    // The correction is announced once, and all 512 samples are then drawn, as at a zoom of 1.
    EXPECT_EQ(view_.zoomResets, 1);
    EXPECT_EQ(view_.drawn.size(), 512u);
}

TEST_F(PlaybackEngineTest, StoredBytesAreNormalisedWhenRead) {
    const uint8_t stored[] = {0, 255, 9, 10, 26, 128, 1, 254};
    const int drawnAs[] = {1, 254, 8, 11, 27, 128, 1, 254};
    // The first eight samples of all four channels take the listed bytes, and the rest hold the
    // channel number. The positions j count from 1, the array from 0.
    WriteRecordingFixture(file("byte.txt"), 1, [&](int, int channel, int j) -> uint8_t {
        return j <= 8 ? stored[j - 1] : static_cast<uint8_t>(channel);
    });
    play(file("byte.txt"));
    ASSERT_TRUE(finish());
    for (int j = 1; j <= 8; ++j) {
        for (int channel = 1; channel <= 4; ++channel) {
            // At a zoom of 1 each sample is one step, so sample j is drawn as step j - 1.
            EXPECT_EQ(view_.drawn[static_cast<size_t>(j - 1)].frame[ChannelPosition(channel)],
                      drawnAs[j - 1])
                << "sample " << j << " of channel " << channel;
        }
    }
}

TEST_F(PlaybackEngineTest, ShortScreensAtSmallSecondsPerScreen) {
    WriteRecordingFixture(file("breve.txt"), 1, DefaultFixtureByte);
    // The horizontal step and the samples per screen multiply to 12000 in each case. At 0.1
    // seconds a screen has 10 samples 1200 apart, and the eleventh step is the one that passes the
    // edge.
    for (auto [seconds, xStep, steps] :
         {std::tuple{0.1, 1200, 11}, {0.2, 600, 21}, {0.4, 300, 41}}) {
        // The same engine and view serve all three rounds, so what the previous round left must go
        // first.
        view_.screenStarts.clear();
        view_.drawn.clear();
        ended_.reset();
        play(file("breve.txt"), seconds);
        ASSERT_TRUE(finish());
        EXPECT_EQ(pager_.cursor().xStep, xStep);
        ASSERT_GE(view_.screenStarts.size(), 1u);
        // The first screen ends when a step lands beyond the right edge.
        size_t firstScreen = 0;
        int64_t firstNewScreenRecord = view_.screenStarts[0];
        // The count stops at the expected number, so the loop shows that at least that many
        // leading steps came from record 2.
        while (firstScreen < view_.drawn.size() && view_.drawn[firstScreen].record == 2 &&
               firstScreen < static_cast<size_t>(steps)) {
            ++firstScreen;
        }
        EXPECT_EQ(firstScreen, static_cast<size_t>(steps)) << seconds;
        // Only record 2 had been read, so the new screen moves on to record 3, one past the end of
        // this file.
        EXPECT_EQ(firstNewScreenRecord, 3) << seconds;
    }
}

TEST_F(PlaybackEngineTest, StopWhilePausedEndsThePlayback) {
    WriteRecordingFixture(file("pausa.txt"), 3, DefaultFixtureByte);
    engine_.setSpeed(1);
    play(file("pausa.txt"));
    ASSERT_TRUE(PumpUntil([&] { return view_.drawn.size() >= 3; }));
    // The pause is set between two steps, with most of the file still to play.
    run_.setPaused(true);
    QCoreApplication::processEvents();
    size_t drawnWhilePaused = view_.drawn.size();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // One step already under way when the pause was set may still be drawn, hence the one extra.
    EXPECT_LE(view_.drawn.size(), drawnWhilePaused + 1);
    // The engine must notice the stop without being resumed first.
    run_.requestStop();
    ASSERT_TRUE(finish());
    EXPECT_EQ(*ended_, PlaybackEngine::End::Stopped);
}

TEST_F(PlaybackEngineTest, StopDuringALongSleepBetweenStepsEndsAtOnce) {
    WriteRecordingFixture(file("lenta.txt"), 2, DefaultFixtureByte);
    engine_.setSpeed(30000);  // a minute's sleep after each step
    play(file("lenta.txt"));
    // Once a single step is drawn the engine is in its long sleep, which is where the stop has to
    // reach it.
    ASSERT_TRUE(PumpUntil([&] { return view_.drawn.size() == 1; }));
    QElapsedTimer waited;
    waited.start();
    run_.requestStop();
    ASSERT_TRUE(PumpUntil([&] { return ended_.has_value(); }, 5000));
    EXPECT_EQ(*ended_, PlaybackEngine::End::Stopped);
    EXPECT_LT(waited.elapsed(), 5000);
    // Being woken by the stop must not let the next step through.
    EXPECT_EQ(view_.drawn.size(), 1u);
}

TEST_F(PlaybackEngineTest, AJumpStartsANewScreenAtTheTargetRecordNeverAtTheHeader) {
    WriteRecordingFixture(file("salto.txt"), 10, DefaultFixtureByte);
    engine_.setSpeed(1);
    play(file("salto.txt"));
    ASSERT_TRUE(PumpUntil([&] { return view_.drawn.size() >= 10; }));
    // Back to the beginning as the scroll bar at its minimum asks.
    engine_.jumpTo(1);
    // Taken before any further event runs, so the entry at this index is the first step drawn
    // after the jump.
    size_t before = view_.drawn.size();
    ASSERT_TRUE(PumpUntil([&] { return view_.drawn.size() > before + 1; }));
    EXPECT_EQ(view_.screenStarts.back(), 2);
    EXPECT_EQ(view_.drawn[before].record, 2);
    EXPECT_EQ(view_.drawn[before].position, 1);
    run_.requestStop();
    ASSERT_TRUE(finish());
}

// The samples of an unfinished last block, kept beside the recording, are
// played after its records; a gap breaks the traces where it lies.
TEST_F(PlaybackEngineTest, TheTailIsPlayedAfterTheRecordsAndGapsBreakTheTraces) {
    // play() is not used here, because the gaps have to be set between opening the file and
    // running.
    const std::string path = file("coda.txt");
    WriteRecordingFixture(path, 1, DefaultFixtureByte);
    RecordingTail tail;
    for (int j = 1; j <= 300; ++j) {
        for (int channel = 1; channel <= 4; ++channel)
            PutSample(tail.record, channel, j, DefaultFixtureByte(3, channel, j));
    }
    // Only the first 300 samples of the block count. Its number is 3 because the file itself ends
    // with record 2.
    tail.samples = 300;
    tail.recordNumber = 3;
    ASSERT_TRUE(WriteRecordingTail(path, tail).ok());
    // Stands in for the fixture's own view as the pager's drawer, so steps and breaks land in the
    // same object and can be put in order.
    struct BreakCounter : ProbeView {
        using ProbeView::ProbeView;
        void drawBreak(const TraceCursor&) override { breaks.push_back(drawn.size()); }
        std::vector<size_t> breaks;  // the steps drawn before each break
    } view(engine_);
    pager_.setDrawer(&view);
    engine_.setTimeScale(TimeScale{100, 20});
    ASSERT_TRUE(engine_.open(path).ok());
    // The first two values are the record and the sample where the gap lies. Sample 101 of record
    // 2 comes after 100 drawn steps, and sample 1 of record 3 after 512.
    engine_.setGaps({{2, 101, 40, "", ""}, {3, 1, 5, "", ""}});
    run_.beginPlayback();
    engine_.run();
    ASSERT_TRUE(finish());
    EXPECT_EQ(*ended_, PlaybackEngine::End::Finished);
    // 512 steps from record 2 and 300 from the tail, all on one screen of 2001 steps.
    ASSERT_EQ(view.drawn.size(), 812u);
    EXPECT_EQ(view.drawn[512].record, 3);
    EXPECT_EQ(view.drawn.back().position, 300);
    // Channel 2 holds 300 % 251 + 1 = 50 here, which shows that the tail's own samples were drawn.
    EXPECT_EQ(ChannelSample(view.drawn.back().frame, 2),
              NormaliseSample(DefaultFixtureByte(3, 2, 300)));
    EXPECT_EQ(view.breaks, (std::vector<size_t>{100, 512}));
}

}  // namespace
}  // namespace virelo
