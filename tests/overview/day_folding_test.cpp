// The days folded into rows: the geometry on a table of cases, the envelope
// of a column, a click mapped to its record, a series read as one.

#include <gtest/gtest.h>

#include <cmath>

#include "overview/day_folding.h"
#include "tests/overview/overview_fixture.h"
#include "tests/support/temp_folder.h"

namespace virelo::testing {
namespace {

// Constant levels, 40 to 160 for channels 1 to 4, for tests that look at times and not at values.
int Level(int64_t, int channel) {
    return 40 * channel;
}

// A failed load is recorded as a failure and gives empty data, so the caller's later checks still
// run.
OverviewData Recorded(TempFolder& folder, const std::string& name, const LocalDateTime& start,
                      double rate, int64_t samples) {
    WriteSyntheticRecording(folder / name, start, rate, samples, Level);
    Result<OverviewData> data = LoadOverviewData(folder / name, nullptr);
    EXPECT_TRUE(data.ok()) << data.message();
    return data.ok() ? data.value() : OverviewData{};
}

int64_t At(int year, int month, int day, int hour, int minute, int second = 0) {
    return CalendarSeconds(LocalDateTime{year, month, day, hour, minute, second});
}

TEST(DayFolding, RowsAndColumnsFollowTheCalendar) {
    TempFolder folder;
    // The days expected are the calendar dates touched, not the length divided by 24 hours: two
    // days from 14:30 touch three dates, and two minutes across midnight touch two.
    const struct {
        const char* what;
        LocalDateTime start;
        int64_t seconds;
        bool doublePlot;
        int days;
    } cases[] = {
        {"from mid-afternoon for two days", {2026, 12, 15, 14, 30, 0}, 2 * 86400, false, 3},
        {"the same double-plotted", {2026, 12, 15, 14, 30, 0}, 2 * 86400, true, 3},
        {"two minutes across midnight", {2026, 12, 31, 23, 59, 0}, 120, false, 2},
        {"one morning", {2026, 12, 15, 6, 0, 0}, 3600, true, 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OverviewData data =
            Recorded(folder, "r" + std::to_string(n++) + ".txt", c.start, 1, c.seconds);
        DayFolding folding = DayFolding::For(data, 1440, c.doublePlot);
        const int64_t midnight = At(c.start.year, c.start.month, c.start.day, 0, 0);
        // Row 0 begins at the midnight before the recording's start, even when the recording
        // starts in the afternoon.
        EXPECT_EQ(folding.firstMidnight, midnight);
        EXPECT_EQ(folding.days, c.days);
        EXPECT_EQ(folding.rowStart(1), midnight + 86400);
        // 1440 columns: a minute each over a day, two over two days.
        const int64_t perColumn = c.doublePlot ? 120 : 60;
        // A span runs from its column's start to the next column's start. Column 10 of row 1
        // covers 00:10 to 00:11 in a single plot, and 00:20 to 00:22 when double-plotted.
        EXPECT_EQ(folding.columnSpan(1, 10), std::make_pair(midnight + 86400 + 10 * perColumn,
                                                            midnight + 86400 + 11 * perColumn));
        // 03:00 of the second day: in row 1, and double-plotted also in the
        // second half of row 0.
        const int64_t threeOClock = midnight + 86400 + 3 * 3600;
        // 03:00 is 10,800 seconds into the row: column 180 at 60 seconds each, or 90 at 120.
        EXPECT_EQ(folding.columnOf(1, threeOClock), 3 * 3600 / perColumn);
        // Double-plotted, row 0 also shows the following day: (86,400 + 10,800) / 120 gives column
        // 810, beyond the middle at 720. In a single plot the moment lies outside the row.
        EXPECT_EQ(folding.columnOf(0, threeOClock),
                  c.doublePlot ? std::optional<int>((86400 + 3 * 3600) / perColumn) : std::nullopt);
        // Row 2 begins at the next midnight, after this moment, so it has no column there.
        EXPECT_EQ(folding.columnOf(2, threeOClock), std::nullopt);
    }
    // At 0.1 samples a second a day is 8,640 samples, so this is exactly twenty days from midnight
    // and touches no further date. The optional last argument, used below, caps the number of
    // days.
    OverviewData data = Recorded(folder, "lunga.txt", {2026, 12, 1, 0, 0, 0}, 0.1, 20 * 8640);
    EXPECT_EQ(DayFolding::For(data, 500, false).days, 20);
    EXPECT_EQ(DayFolding::For(data, 500, false, 7).days, 7);
}

TEST(DayFolding, AColumnsEnvelopeAndItsRecord) {
    TempFolder folder;
    const LocalDateTime start{2026, 12, 15, 14, 30, 0};
    // Integer division makes the steps: samples 0 to 3,599 hold 20, the next 3,600 hold 21, and so
    // on, counted from 14:30.
    WriteSyntheticRecording(folder / "r.txt", start, 1, 2 * 86400, [](int64_t i, int channel) {
        return channel == 2 ? static_cast<int>(20 + i / 3600) : 100;
    });
    Result<OverviewData> loaded = LoadOverviewData(folder / "r.txt", nullptr);
    ASSERT_TRUE(loaded.ok());
    const OverviewData& data = loaded.value();
    // Channel 2 rises one step an hour: the hour from 15:30 holds 21 only.
    EXPECT_EQ(data.envelope(2, At(2026, 12, 15, 15, 30), At(2026, 12, 15, 16, 30)),
              (ValueRange{21, 21}));
    // One second wider at both ends takes in sample 3,599, which holds 20, and sample 7,200, which
    // holds 22. The narrower range above shows that the end is exclusive, since 16:30:00 is
    // already sample 7,200.
    EXPECT_EQ(data.envelope(2, At(2026, 12, 15, 15, 29, 59), At(2026, 12, 15, 16, 30, 1)),
              (ValueRange{20, 22}));
    // A range that ends exactly where the recording starts holds no sample.
    EXPECT_TRUE(data.envelope(2, At(2026, 12, 15, 10, 0), At(2026, 12, 15, 14, 30)).empty());
    // A click at 10:00 of the next day: sample 70,200 of the recording.
    std::optional<OverviewData::Place> place = data.placeOf(At(2026, 12, 16, 10, 0));
    ASSERT_TRUE(place);
    // Records hold 512 samples and the first samples are in record 2: 70,200 / 512 is 137 whole
    // records, so the click falls in record 139.
    EXPECT_EQ(place->record, 2 + 70200 / 512);
    // The second before the start has no place, and neither has the exact end two days later,
    // because the last sample lies one second earlier.
    EXPECT_FALSE(data.placeOf(At(2026, 12, 15, 14, 29, 59)));
    EXPECT_FALSE(data.placeOf(At(2026, 12, 17, 14, 30)));
}

// A series is shown whole from any of its files; the time between its files
// is a gap.
TEST(DayFolding, ASeriesIsReadAsOneFromAnyOfItsFiles) {
    TempFolder folder;
    WriteSyntheticRecording(folder / "serra_2026-12-15_1430.txt", {2026, 12, 15, 14, 30, 0}, 1,
                            86400, Level);
    WriteSyntheticRecording(folder / "serra_2026-12-16_1500.txt", {2026, 12, 16, 15, 0, 0}, 1, 3600,
                            Level);
    // The same start time under another name: it must not join the series, which the count of two
    // files below confirms.
    WriteSyntheticRecording(folder / "altra_2026-12-16_1500.txt", {2026, 12, 16, 15, 0, 0}, 1, 3600,
                            Level);
    for (const char* chosen : {"serra_2026-12-15_1430.txt", "serra_2026-12-16_1500.txt"}) {
        Result<OverviewData> data = LoadOverviewData(folder / chosen, nullptr);
        ASSERT_TRUE(data.ok()) << data.message();
        ASSERT_EQ(data.value().files.size(), 2u) << chosen;
        EXPECT_EQ(data.value().endSecond(), At(2026, 12, 16, 16, 0));
        ASSERT_EQ(data.value().gaps.size(), 1u);
        // The first file ends at 14:30 and the second starts at 15:00, which leaves a gap of 1,800
        // seconds.
        EXPECT_EQ(data.value().gaps[0].seconds, At(2026, 12, 16, 14, 30));
        EXPECT_EQ(data.value().gaps[0].lengthSeconds, 1800);
        std::optional<OverviewData::Place> place = data.value().placeOf(At(2026, 12, 16, 15, 10));
        ASSERT_TRUE(place);
        EXPECT_EQ(place->path, folder / "serra_2026-12-16_1500.txt");
        // The record is counted within the file that holds the moment: 15:10 is 600 seconds into
        // the second file, so 600 / 512 is 1 and the record is 3, whatever the length of the
        // first.
        EXPECT_EQ(place->record, 2 + 600 / 512);
    }
}

}  // namespace
}  // namespace virelo::testing
