// Channels drifting toward an end of the range: the trend's verdict on a
// table of cases, and the watch over a live session's steps.

#include <gtest/gtest.h>

#include <QObject>
#include <cmath>
#include <optional>
#include <vector>

#include "acquisition/drift_watch.h"
#include "acquisition/recorder_status.h"

namespace virelo {
namespace {

// Ten minutes of per-second points from value `start` at `slope` a second,
// with a little alternating noise.
std::vector<TrendPoint> Trend(double start, double slope, double noise = 0) {
    std::vector<TrendPoint> points;
    // The last point is at second 599, not 600, and being odd it carries the noise downward. In
    // the 16-minute case it reads 157.9 instead of 159.9, which alone would give 971 s, so the
    // expected 951 s holds only if the verdict smooths the noise.
    for (int s = 0; s < 600; ++s)
        points.push_back(
            {static_cast<double>(s), start + slope * s + (s % 2 == 0 ? noise : -noise)});
    return points;
}

TEST(DriftWatch, TheTrendTellsWhenAChannelLeavesTheRange) {
    const struct {
        const char* what;
        double start, slope, noise;
        std::optional<bool> towardTop;  // nothing: no warning
        int64_t secondsLeft;            // when warned
    } cases[] = {
        {"flat", 128, 0, 3, std::nullopt, 0},
        {"slow rise, out in more than an hour", 100, 0.02, 2, std::nullopt, 0},
        // 100 + 0.1 × 599 = 159.9 now; 255 in (255 - 159.9) / 0.1 = 951 s.
        {"rising, out in 16 minutes", 100, 0.1, 2, true, 951},
        // 200 - 0.05 × 599 = 170.05 now; 0 in 3401 s.
        {"falling, out within the hour", 200, -0.05, 0, false, 3401},
        {"falling, out just after the hour", 200, -0.047, 0, std::nullopt, 0},
        {"already at the top", 250, 0.02, 0, true, 0},
        {"already at the bottom", 3, -0.01, 0, false, 0},
    };
    // The last argument is the horizon in seconds. The case just after the hour stands at 200 -
    // 0.047 × 599 = 171.8 and needs about 3656 s to reach 0, so it stays silent. The one already
    // at the top has a trend value of about 262, past 255, hence 0 seconds left.
    for (const auto& c : cases) {
        std::optional<DriftWarning> warning = JudgeDrift(2, Trend(c.start, c.slope, c.noise), 3600);
        // Ends the test on a mismatch, so the row's towardTop is read below only when it holds a
        // value.
        ASSERT_EQ(warning.has_value(), c.towardTop.has_value()) << c.what;
        if (!warning)
            continue;
        EXPECT_EQ(warning->channel, 2);
        EXPECT_EQ(warning->towardTop, *c.towardTop) << c.what;
        EXPECT_NEAR(static_cast<double>(warning->secondsLeft), static_cast<double>(c.secondsLeft),
                    1)
            << c.what;
    }
    // One point has no slope, and neither have two points at the same second, however far apart
    // their values are.
    EXPECT_FALSE(JudgeDrift(1, {{5, 100}}, 3600));
    EXPECT_FALSE(JudgeDrift(1, {{5, 100}, {5, 200}}, 3600));
}

TEST(DriftWatch, ADriftingChannelIsToldOnceUntilItComesBack) {
    DriftWatch watch;
    std::vector<DriftWarning> told;
    QObject::connect(&watch, &DriftWatch::driftSeen,
                     [&](const DriftWarning& warning) { told.push_back(warning); });
    // Ten steps a second; channel 3 rises 0.05 a second from 100 (255 is
    // 40 minutes off), is held at 160 from 20 minutes on, and rises again
    // from 33 minutes on; the other channels stay.
    auto channel3 = [](double second) {
        // The pieces meet without a jump: 100 + 0.05 × 1200 = 160, and the last one starts from
        // 160 again.
        return second < 1200   ? 100 + 0.05 * second
               : second < 2000 ? 160
                               : 160 + 0.05 * (second - 2000);
    };
    auto feed = [&](int64_t fromSecond, int64_t toSecond) {
        // toSecond itself is left out, so calls that follow one another neither repeat a step nor
        // skip one.
        for (int64_t tenth = fromSecond * 10; tenth < toSecond * 10; ++tenth) {
            SampleStep step;
            step.timeNs = tenth * 100'000'000;
            step.frame[2] = 128;
            step.frame[3] = 60;
            // Position 4 of the frame is channel 3. Rounded to whole numbers, its rise shows as
            // one unit every 20 seconds.
            step.frame[4] =
                static_cast<int32_t>(std::lround(channel3(static_cast<double>(tenth) / 10)));
            step.frame[5] = 200;
            // A failed ASSERT leaves only this lambda; the test body goes on with its own checks.
            ASSERT_TRUE(watch.takeStep(step).ok());
        }
    };
    // At second 500 the channel is near 125 and 2600 s from the top, already within an hour, so
    // only the short trend holds the warning back.
    feed(0, 500);
    EXPECT_TRUE(told.empty()) << "less than ten minutes of trend";
    feed(500, 1200);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].channel, 3);
    EXPECT_TRUE(told[0].towardTop);
    // The warning is due at about second 600, when the channel has reached 130: 125 units at 0.05
    // a second are 2500 s.
    EXPECT_NEAR(static_cast<double>(told[0].secondsLeft), (255 - 130) / 0.05, 60);
    feed(1200, 1700);
    EXPECT_EQ(told.size(), 1u) << "told once while it drifts";
    // By second 2000 the channel has been level for 800 seconds, longer than the ten minutes of
    // trend, so the next rise counts as a new drift.
    feed(1700, 2000);
    feed(2000, 2900);
    ASSERT_EQ(told.size(), 2u) << "told again once it drifts again";
    EXPECT_EQ(told[1].channel, 3);
    // rfind from position 0 can match only at the very start, so this checks the beginning of the
    // text and leaves the minutes that follow open.
    EXPECT_EQ(DriftWarningText(told[0]).rfind("Il canale 3 deriva verso 255: al ritmo degli ultimi "
                                              "10 minuti ci arriva tra ",
                                              0),
              0u)
        << DriftWarningText(told[0]);
}

TEST(RecorderStatus, ItsTextReadsBackWhateverTheNamesHold) {
    RecorderStatus status;
    status.name = "serra-a";
    status.pid = 4242;
    // Holds a backslash and a line break; the break would split the name=value line if it were
    // written as it is.
    status.source = "replay:/dati/a\\b\nc.txt";
    status.rate = "100";
    status.file = "/dati/serra-a_2026-12-15_0000.txt";
    status.since = "2026-12-15 00:00:00";
    // More than 32 bits can hold, so a narrower count along the way would show.
    status.samples = 8'640'000'000;
    status.gaps = 12;
    std::optional<RecorderStatus> back = ParseRecorderStatus(RecorderStatusText(status));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->source, status.source);
    EXPECT_EQ(back->file, status.file);
    EXPECT_EQ(back->samples, status.samples);
    EXPECT_EQ(back->pid, 4242);
    // The pid is no number, so the whole text is refused even though its other lines are well
    // formed.
    EXPECT_FALSE(ParseRecorderStatus("name=a\npid=x\nsamples=1\ngaps=0\n"));
    EXPECT_FALSE(ParseRecorderStatus(""));
}

}  // namespace
}  // namespace virelo
