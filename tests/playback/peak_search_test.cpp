// "Cerca >" over fixture recordings, with a playback held where the test
// wants it.

#include "playback/peak_search.h"

#include <gtest/gtest.h>

#include "tests/playback/recording_fixture.h"
#include "tests/support/event_pump.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

using testing::PumpUntil;
using testing::WriteRecordingFixture;

TEST(RipplePeak, TheLevelsInSampleValues) {
    // Level k: at least high[k] or at most low[k] lies beyond it.
    const int high[] = {129, 154, 180, 205, 231};
    const int low[] = {127, 102, 76, 51, 25};
    for (int k = 0; k <= 4; ++k) {
        EXPECT_TRUE(RipplePeak(static_cast<uint8_t>(high[k]), k)) << k;
        EXPECT_FALSE(RipplePeak(static_cast<uint8_t>(high[k] - 1), k)) << k;
        EXPECT_TRUE(RipplePeak(static_cast<uint8_t>(low[k]), k)) << k;
        EXPECT_FALSE(RipplePeak(static_cast<uint8_t>(low[k] + 1), k)) << k;
    }
    // Stored bytes are normalised first: 255 is drawn as 254, 0 as 1.
    EXPECT_TRUE(RipplePeak(255, 4));
    EXPECT_TRUE(RipplePeak(0, 4));
}

// The ripple sample of every step drawn.
struct RippleDrawer : TraceDrawer {
    std::vector<int> ripple;
    void startNewScreen() override {}
    void drawStep(const SampleFrame& frame, TraceCursor&) override {
        ripple.push_back(ChannelSample(frame, 1));
    }
};

class PeakSearchTest : public ::testing::Test {
  protected:
    PeakSearchTest() : pager_(&sink_), engine_(run_, pager_), search_(run_, engine_) {
        QObject::connect(&search_, &PeakSearch::finished, [this](std::optional<int64_t> record) {
            found_ = record;
            ended_ = true;
        });
        QObject::connect(&engine_, &PlaybackEngine::finished,
                         [this](PlaybackEngine::End) { playbackEnded_ = true; });
    }
    std::string file(const std::string& name) { return folder_.path() + "/" + name; }
    // A recording of `records` data records whose ripple bytes are 128 but
    // at the given (record, sample) places; tides swing far from the centre.
    void write(int records, std::vector<std::tuple<int, int, uint8_t>> peaks) {
        WriteRecordingFixture(file("r.txt"), records, [peaks](int record, int channel, int j) {
            if (channel != 1)
                return static_cast<uint8_t>(channel == 2 ? 250 : 128);
            for (auto [r, s, v] : peaks) {
                if (r == record && s == j)
                    return v;
            }
            return static_cast<uint8_t>(128);
        });
    }
    // Plays until the playback has drawn `steps` samples, then holds it.
    void playAndHoldAfter(size_t steps) {
        engine_.setSpeed(1);
        ASSERT_TRUE(engine_.open(file("r.txt")).ok());
        run_.beginPlayback();
        engine_.run();
        ASSERT_TRUE(PumpUntil([&] { return sink_.ripple.size() >= steps; }));
        run_.setPaused(true);
        QCoreApplication::processEvents();
    }
    std::optional<int64_t> search(int level) {
        ended_ = false;
        EXPECT_TRUE(search_.start(level));
        EXPECT_TRUE(run_.paused());
        EXPECT_TRUE(PumpUntil([&] { return ended_; }));
        EXPECT_FALSE(run_.paused());
        return found_;
    }

    testing::TempFolder folder_;
    RunState run_;
    RippleDrawer sink_;
    ScreenPager pager_;
    PlaybackEngine engine_;
    PeakSearch search_;
    std::optional<int64_t> found_;
    bool ended_ = false;
    bool playbackEnded_ = false;
};

TEST_F(PeakSearchTest, APeakInALaterRecordStartsTheScreenThereAndIsDrawnInPlace) {
    write(8, {{6, 300, 205}});
    playAndHoldAfter(10);  // drawing record 2
    EXPECT_EQ(search(3), 6);
    size_t before = sink_.ripple.size();
    ASSERT_TRUE(PumpUntil([&] { return sink_.ripple.size() > before; }));
    EXPECT_EQ(pager_.screenStartRecord(), 6);
    engine_.setSpeed(0);
    ASSERT_TRUE(PumpUntil([&] { return sink_.ripple.size() >= before + 300; }));
    EXPECT_EQ(sink_.ripple[before + 299], 205);  // sample 300 of record 6
}

TEST_F(PeakSearchTest, TheRecordRightAfterTheOneBeingDrawnIsExamined) {
    write(6, {{3, 40, 51}});
    playAndHoldAfter(10);  // drawing record 2: record 3 comes next
    EXPECT_EQ(search(3), 3);
}

// A peak later in the record being drawn starts the screen with that record,
// so that it is drawn; searched again before playback reached it, the search
// moves on from the peak.
TEST_F(PeakSearchTest, APeakInTheRestOfTheDrawnRecordStartsTheScreenThereAndASecondSearchMovesOn) {
    write(6, {{2, 400, 220}, {4, 10, 220}});
    playAndHoldAfter(10);  // record 2, sample 10 drawn
    EXPECT_EQ(search(3), 2);
    EXPECT_EQ(search(3), 4);
}

// With a jump to record 1 pending, the search begins with record 2: the
// header's settings text is never read as samples.
TEST_F(PeakSearchTest, TheHeaderIsNeverReadAsData) {
    write(4, {{3, 7, 220}});
    playAndHoldAfter(10);
    engine_.jumpTo(1);
    EXPECT_EQ(search(3), 3);
}

TEST_F(PeakSearchTest, BelowTheLevelATideOrTheEndIsNoPeakAndPlaybackEnds) {
    // 204 and 52 are not beyond 3 cells; the tide (channel 2) is far out
    // everywhere and never counts.
    write(4, {{3, 5, 204}, {4, 6, 52}});
    playAndHoldAfter(10);
    EXPECT_EQ(search(3), std::nullopt);
    ASSERT_TRUE(PumpUntil([&] { return playbackEnded_; }));
    // Nothing after the sample where the search began was drawn.
    EXPECT_LE(sink_.ripple.size(), 12u);
}

TEST_F(PeakSearchTest, StopEndsTheSearchAndNoPlaybackMeansNoSearch) {
    EXPECT_FALSE(search_.start(3));
    EXPECT_FALSE(run_.paused());
    write(3000, {});
    playAndHoldAfter(5);
    ASSERT_TRUE(search_.start(0));
    run_.requestStop();
    ASSERT_TRUE(PumpUntil([&] { return ended_; }));
    EXPECT_EQ(found_, std::nullopt);
}

}  // namespace
}  // namespace virelo
