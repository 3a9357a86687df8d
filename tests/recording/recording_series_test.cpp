// A recording split into a series: the split periods, the files' names, the
// slots a series switches at, the series found again from one of its files.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "recording/block_stamp.h"
#include "recording/recording_path.h"
#include "recording/recording_series.h"
#include "tests/recording/recording_test_support.h"

namespace virelo::testing {
namespace {

// Checks how a long recording is cut into files by the clock and how those files are found again.
// A period text becomes seconds, a series is made from a base path and that period, and from then
// on it gives file names, free names, existing files and slot numbers. Names carry the start time,
// so reading a name back has to accept just the forms that naming produces. The last test reads
// the final time from a recording's contents instead of its name.
TEST(RecordingSeries, SplitPeriodsAsTheUserWritesThem) {
    const struct {
        const char* text;
        std::optional<int64_t> seconds;
    } cases[] = {
        {"hour", 3600},         {"day", 86400},         {"90s", 90},
        {"10m", 600},           {"6h", 21600},          {"168h", 604800},
        {"169h", std::nullopt}, {"0s", std::nullopt},   {"s", std::nullopt},
        {"10", std::nullopt},   {"-5m", std::nullopt},  {"2d", std::nullopt},
        {"1.5h", std::nullopt}, {"Hour", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseSplitPeriod(c.text), c.seconds) << c.text;
}

TEST(RecordingSeries, FileNamesAreTheSeriesAndTheStart) {
    const LocalDateTime start{2026, 12, 15, 7, 5, 9};
    // The extension of the path given is dropped, so the base is what the start time is appended
    // to.
    auto hourly = RecordingSeries::Named("/dati/serra-a.txt", 3600);
    ASSERT_TRUE(hourly.ok()) << hourly.message();
    EXPECT_EQ(hourly.value().base(), "/dati/serra-a");
    // The second argument adds the seconds: 07:05:09 is written 0705 without them and 070509 with
    // them.
    EXPECT_EQ(hourly.value().fileFor(start, false), "/dati/serra-a_2026-12-15_0705.txt");
    EXPECT_EQ(hourly.value().fileFor(start, true), "/dati/serra-a_2026-12-15_070509.txt");

    // The start is read from the end of the name, so a base with underscores of its own stays
    // whole. A number may follow the form with seconds but not the one with minutes, and the
    // digits have to be complete: one digit for the month or five for the time are refused, as is
    // a name with nothing before the date.
    const struct {
        const char* path;
        std::optional<std::string> base;
    } names[] = {
        {"/dati/serra-a_2026-12-15_0705.txt", "/dati/serra-a"},
        {"serra-a_2026-12-15_070509.txt", "serra-a"},
        {"/d/a_b_2026-12-15_070509-12.txt", "/d/a_b"},
        {"/dati/serra-a.txt", std::nullopt},
        {"/dati/_2026-12-15_0705.txt", std::nullopt},
        {"/dati/x_2026-1-15_0705.txt", std::nullopt},
        {"/dati/x_2026-12-15_0705-2.txt", std::nullopt},
        {"/dati/x_2026-12-15_07051.txt", std::nullopt},
        {"/dati/x_2026-12-15_0705.wav", std::nullopt},
    };
    for (const auto& n : names) {
        EXPECT_EQ(SeriesBaseOf(n.path), n.base) << n.path;
        EXPECT_EQ(IsSeriesFileName(n.path), n.base.has_value()) << n.path;
    }

    // The longest name must leave a file title of at most 45 characters.
    EXPECT_TRUE(RecordingSeries::Named(std::string(20, 'a'), 60).ok());
    EXPECT_FALSE(RecordingSeries::Named(std::string(21, 'a'), 60).ok());
    // A folder without a file name gives no base, and a period of 0 would give no slots.
    EXPECT_FALSE(RecordingSeries::Named("/dati/", 60).ok());
    EXPECT_FALSE(RecordingSeries::Named("serra", 0).ok());
}

// A name taken (the recorder started again within the minute, or a WAV file
// of that name) is never reused: seconds, then a number.
TEST(RecordingSeries, ATakenNameIsNeverReused) {
    TempFolder folder;
    auto series = RecordingSeries::Named(folder / "serra", 3600);
    ASSERT_TRUE(series.ok());
    const LocalDateTime start{2026, 12, 15, 7, 5, 9};
    std::vector<std::string> given;
    // The start stays the same for all four calls. Each name is taken by creating an empty file
    // before the next call, as asking for a name does not reserve it.
    for (int i = 0; i < 4; ++i) {
        Result<std::string> name = series.value().freeFileFor(start);
        ASSERT_TRUE(name.ok()) << name.message();
        given.push_back(FileTitle(name.value()));
        WriteBytes(name.value(), {});
    }
    // The numbers begin at 2, because the name with seconds and no number counts as the first.
    EXPECT_EQ(given, (std::vector<std::string>{
                         "serra_2026-12-15_0705.txt", "serra_2026-12-15_070509.txt",
                         "serra_2026-12-15_070509-2.txt", "serra_2026-12-15_070509-3.txt"}));
    // A WAV file of a free name takes it too.
    const LocalDateTime later{2026, 12, 15, 8, 0, 0};
    // Nothing but one channel's WAV file exists for 08:00, and it is enough to push the recording
    // to the form with seconds.
    WriteBytes(folder / "serra_2026-12-15_0800_Marea_ch2.wav", {});
    EXPECT_EQ(FileTitle(series.value().freeFileFor(later).value()), "serra_2026-12-15_080000.txt");
    // With a period of seconds the names always carry them.
    auto quick = RecordingSeries::Named(folder / "rapida", 90);
    EXPECT_EQ(FileTitle(quick.value().freeFileFor(later).value()), "rapida_2026-12-15_080000.txt");
}

TEST(RecordingSeries, ExistingFilesComeInTheOrderOfTheirStarts) {
    TempFolder folder;
    // Created out of order. The three at the end do not belong: another base that begins with the
    // same letters, a name without a start, and a WAV file.
    for (const char* name :
         {"serra_2026-12-15_0900.txt", "serra_2026-12-15_080000-2.txt", "serra_2026-12-14_2300.txt",
          "serra_2026-12-15_0800.txt", "serra_2026-12-15_080000.txt", "serra_2026-12-15_080030.txt",
          "serra-b_2026-12-15_0800.txt", "serra.txt", "serra_2026-12-15_0800_Marea_ch2.wav"})
        WriteBytes(folder / name, {});
    auto series = RecordingSeries::Named(folder / "serra", 3600);
    std::vector<std::string> titles;
    for (const std::string& path : series.value().existingFiles())
        titles.push_back(FileTitle(path));
    // Sorting the plain text would put "080000-2" before "080000", as a dash comes before a dot.
    // The order has to follow the start and then the number. For the same start, the form with
    // minutes comes first.
    EXPECT_EQ(titles, (std::vector<std::string>{
                          "serra_2026-12-14_2300.txt", "serra_2026-12-15_0800.txt",
                          "serra_2026-12-15_080000.txt", "serra_2026-12-15_080000-2.txt",
                          "serra_2026-12-15_080030.txt", "serra_2026-12-15_0900.txt"}));
}

// Slots fall on the day's own boundaries when the period divides a day.
TEST(RecordingSeries, SlotsFallOnTheClocksBoundaries) {
    auto hourly = RecordingSeries::Named("s", 3600).value();
    auto daily = RecordingSeries::Named("s", 86400).value();
    auto ninety = RecordingSeries::Named("s", 90).value();
    const LocalDateTime beforeMidnight{2026, 12, 31, 23, 59, 59};
    const LocalDateTime midnight{2027, 1, 1, 0, 0, 0};
    // The slot number goes on across midnight and the new year, so a recorder comparing it with
    // the previous one sees a change of exactly one.
    EXPECT_EQ(hourly.slotOf(midnight) - hourly.slotOf(beforeMidnight), 1);
    EXPECT_EQ(daily.slotOf(midnight) - daily.slotOf(beforeMidnight), 1);
    // The day's first and last second share a slot: a daily file runs from midnight to midnight,
    // whenever recording began.
    EXPECT_EQ(daily.slotOf(LocalDateTime{2026, 12, 31, 0, 0, 0}), daily.slotOf(beforeMidnight));
    EXPECT_EQ(hourly.slotOf(LocalDateTime{2026, 12, 31, 23, 0, 0}), hourly.slotOf(beforeMidnight));
    // 86400 / 90 is a whole 960, so these slots also start at midnight. 00:01:29 is second 89 and
    // still in the first slot; 00:01:30 is second 90 and opens the next.
    EXPECT_EQ(ninety.slotOf(LocalDateTime{2027, 1, 1, 0, 1, 29}), ninety.slotOf(midnight));
    EXPECT_EQ(ninety.slotOf(LocalDateTime{2027, 1, 1, 0, 1, 30}), ninety.slotOf(midnight) + 1);
}

TEST(RecordingSeries, TheLastSampleTimeIsTheLastRecordsStamp) {
    TempFolder folder;
    const std::string path = folder / "prova.txt";
    MakeRecording(path, 3 * 512 + 100);  // three records, the last written at frame 1537
    Result<LocalDateTime> last = LastSampleTime(path);
    ASSERT_TRUE(last.ok()) << last.message();
    const LocalDateTime start{2005, 12, 13, 14, 30, 15};
    // Frame 1537 arrives 15.37 s after the start, and the stamp keeps whole seconds. The 99 frames
    // after it are in no record and do not count.
    EXPECT_EQ(SecondsBetween(start, last.value()), 15);
    // Ten frames complete no block, so there is no stamp to read and the start time in the header
    // is used.
    MakeRecording(folder / "vuota.txt", 10);  // header only: its start
    EXPECT_EQ(SecondsBetween(start, LastSampleTime(folder / "vuota.txt").value()), 0);
    // 5000 bytes are enough for one whole record, so the refusal has to come from the contents and
    // not from the size.
    WriteBytes(folder / "nota.txt", std::vector<uint8_t>(5000, 'x'));
    EXPECT_FALSE(LastSampleTime(folder / "nota.txt").ok());
}

}  // namespace
}  // namespace virelo::testing
