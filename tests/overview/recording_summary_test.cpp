// The per-second and per-minute summary: against a plain pass over the
// samples, extended as a recording grows, rebuilt when damaged or stale.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "overview/recording_summary.h"
#include "recording/recording_record.h"
#include "tests/overview/overview_fixture.h"
#include "tests/support/file_helpers.h"
#include "tests/support/temp_folder.h"

namespace virelo::testing {
namespace {

const LocalDateTime kStart{2026, 12, 15, 14, 30, 0};

int Wave(int64_t i, int channel) {
    return static_cast<int>(128 + 100 * std::sin(static_cast<double>(i) * 0.037 * channel)) % 256;
}

// The summary made by hand: each sample at its tick, the gap's ticks empty.
std::vector<ChannelRanges> PlainSeconds(int64_t samples, double rate, int64_t gapBefore,
                                        int64_t gapLength) {
    std::vector<ChannelRanges> seconds;
    for (int64_t i = 0; i < samples; ++i) {
        const int64_t tick = i + (i >= gapBefore ? gapLength : 0);
        const auto second = static_cast<size_t>(std::floor(static_cast<double>(tick) / rate));
        if (seconds.size() <= second)
            seconds.resize(second + 1);
        for (int c = 1; c <= 4; ++c)
            seconds[second][static_cast<size_t>(c - 1)].add(NormaliseSample(Wave(i, c)));
    }
    return seconds;
}

TEST(RecordingSummary, HoldsTheRangeOfEverySecondAndMinuteAsAPlainPassFindsIt) {
    const struct {
        const char* what;
        double rate;
        int64_t samples;
        int64_t gapBefore;  // sample index the gap precedes (0: none)
        int64_t gapLength;
    } cases[] = {
        {"100 a second, the last second partial, a tail", 100, 3 * 512 + 77, 0, 0},
        {"3 a second: seconds that straddle records", 3, 5 * 512, 0, 0},
        {"half a sample a second: every other second empty", 0.5, 2 * 512 + 10, 0, 0},
        {"a gap inside a record moves the samples after it", 10, 4 * 512, 700, 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string path = folder / "r.txt";
        WriteSyntheticRecording(path, kStart, c.rate, c.samples, Wave);
        std::vector<RecordingGap> gaps;
        if (c.gapLength > 0)
            gaps.push_back({c.gapBefore / 512 + 2, static_cast<int>(c.gapBefore % 512) + 1,
                            c.gapLength, "", ""});
        Result<RecordingSummary> summary = BuildRecordingSummary(path, gaps);
        ASSERT_TRUE(summary.ok()) << summary.message();
        EXPECT_EQ(summary.value().samples, c.samples);
        EXPECT_EQ(summary.value().seconds,
                  PlainSeconds(c.samples, c.rate, c.gapLength > 0 ? c.gapBefore : c.samples,
                               c.gapLength));
        const auto& seconds = summary.value().seconds;
        ASSERT_EQ(summary.value().minutes.size(), (seconds.size() + 59) / 60);
        for (size_t m = 0; m < summary.value().minutes.size(); ++m) {
            ChannelRanges merged{};
            for (size_t s = m * 60; s < std::min(seconds.size(), m * 60 + 60); ++s)
                for (size_t ch = 0; ch < 4; ++ch)
                    merged[ch].add(seconds[s][ch]);
            ASSERT_EQ(summary.value().minutes[m], merged) << "minute " << m;
        }
    }
}

// A recording that grows (a recorder writing it) is summarised again only
// in what it gained, and the result equals a summary made afresh.
TEST(RecordingSummary, ExtendedAsTheRecordingGrowsEqualsOneMadeAfresh) {
    TempFolder folder;
    const std::string whole = folder / "intera.txt";
    WriteSyntheticRecording(whole, kStart, 100, 20 * 512, Wave);
    const std::vector<uint8_t> bytes = ReadBytes(whole);
    const std::string growing = folder / "cresce.txt";
    for (int records : {1, 4, 9, 21}) {
        WriteBytes(growing,
                   std::vector<uint8_t>(bytes.begin(), bytes.begin() + records * kRecordSize));
        Result<RecordingSummary> loaded = LoadRecordingSummary(growing, {});
        ASSERT_TRUE(loaded.ok()) << loaded.message();
        EXPECT_EQ(loaded.value(), BuildRecordingSummary(growing, {}).value()) << records;
        EXPECT_TRUE(std::filesystem::exists(SummaryPath(growing)));
    }
    // Loaded again unchanged, it is the same.
    EXPECT_EQ(LoadRecordingSummary(growing, {}).value(), BuildRecordingSummary(whole, {}).value());
}

TEST(RecordingSummary, ADamagedOrStaleSummaryIsMadeAgainNeverTrusted) {
    TempFolder folder;
    const std::string path = folder / "r.txt";
    WriteSyntheticRecording(path, kStart, 100, 6 * 512, Wave);
    ASSERT_TRUE(LoadRecordingSummary(path, {}).ok());
    // Damaged: a byte of its ranges changed.
    std::vector<uint8_t> stored = ReadBytes(SummaryPath(path));
    stored[stored.size() / 2] ^= 0x5A;
    WriteBytes(SummaryPath(path), stored);
    EXPECT_EQ(LoadRecordingSummary(path, {}).value(), BuildRecordingSummary(path, {}).value());
    // Stale: the recording replaced by another of the same size.
    std::filesystem::remove(path);
    WriteSyntheticRecording(path, kStart, 100, 6 * 512,
                            [](int64_t i, int c) { return Wave(i + 99, c); });
    EXPECT_EQ(LoadRecordingSummary(path, {}).value(), BuildRecordingSummary(path, {}).value());
    // Gaps stored since: made again with them.
    const std::vector<RecordingGap> gaps{{3, 10, 400, "", ""}};
    EXPECT_EQ(LoadRecordingSummary(path, gaps).value(), BuildRecordingSummary(path, gaps).value());
    // Not a summary at all, or nothing: made again.
    WriteText(SummaryPath(path), "niente");
    EXPECT_EQ(LoadRecordingSummary(path, gaps).value(), BuildRecordingSummary(path, gaps).value());
    EXPECT_FALSE(LoadRecordingSummary(folder / "manca.txt", {}).ok());
}

}  // namespace
}  // namespace virelo::testing
