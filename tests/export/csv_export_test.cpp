// CSV export: rows, times, stamps and volts of a small recording, the marks
// file, and "." as decimal sign in a comma-decimal locale.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <locale>

#include "export/csv_export.h"
#include "recording/recording_record.h"
#include "tests/export/export_fixture.h"
#include "tests/recording/recording_test_support.h"

namespace virelo {
namespace {

using testing::CrLfLines;
using testing::CsvCells;
using testing::FixtureRecording;
using testing::FixtureSample;
using testing::FixtureStampTime;
using testing::ReadText;
using testing::TempFolder;
using testing::WriteFixtureRecording;

// The volts the program shows for a sample: VoltRange 6 / 256 × sample,
// written as a plain decimal (every such value has at most 7 decimals).
std::string Volts(int sample) {
    // 6 / 256 is 3 / 128, and 128 is 2 to the 7th, so seven decimals are exact: sample 1 gives
    // 0.0234375. The C locale must use a point here, as the stripping below looks for '.'.
    char text[32];
    std::snprintf(text, sizeof text, "%.7f", sample * 6.0 / 256.0);
    std::string volts = text;
    // The point stops the stripping, so sample 0 goes from 0.0000000 to "0." and then to "0", and
    // sample 128 from 3.0000000 to "3".
    volts.erase(volts.find_last_not_of('0') + 1);
    if (volts.back() == '.')
        volts.pop_back();
    return volts;
}

class CsvExportTest : public ::testing::Test {
  protected:
    // Declared first because members are initialized in order of declaration and the three paths
    // below are built from it.
    TempFolder folder_;
    std::string recording_ = folder_ / "prova.txt";
    std::string out_ = folder_ / "prova.csv";
    std::string marks_ = folder_ / "prova_marks.csv";

    // Checks every row of the export of fixture against the fixture.
    void expectRows(const FixtureRecording& fixture) {
        // The asserts in here leave only this helper, not the test that called it. Numbers are
        // read and written through the C library, so the caller must be back in a locale with a
        // decimal point.
        const std::vector<std::string> lines = CrLfLines(ReadText(out_));
        // One heading line, then 512 rows for each data record: two records make 1025 lines.
        ASSERT_EQ(lines.size(), 1 + static_cast<size_t>(fixture.dataRecords) * 512);
        EXPECT_EQ(lines[0],
                  "time_s,datetime,ripple1_V,tide1_V,ripple2_V,tide2_V,"
                  "ripple1_raw,tide1_raw,ripple2_raw,tide2_raw,gap_before");
        for (size_t row = 1; row < lines.size(); ++row) {
            const int64_t i = static_cast<int64_t>(row) - 1;
            const std::vector<std::string> cells = CsvCells(lines[row]);
            // The cells are indexed up to 10 below, so a short row has to stop the loop here.
            ASSERT_EQ(cells.size(), 11u) << lines[row];
            // time_s: i × 10 ms, as exact decimal seconds.
            ASSERT_EQ(std::llround(std::stod(cells[0]) * 1000), i * fixture.periodMs) << lines[row];
            // datetime: the start plus time_s, to the millisecond.
            const int64_t ms = i * fixture.periodMs;
            // The start has whole seconds, so ms % 1000 alone is the fraction. Sample 512 at 10 ms
            // is 5120 ms: 14:30:15 becomes 14:30:20, with .120 after it.
            const LocalDateTime time = AddMilliseconds(fixture.start, ms);
            char datetime[40];
            std::snprintf(datetime, sizeof datetime, "%04d-%02d-%02dT%02d:%02d:%02d.%03d",
                          time.year, time.month, time.day, time.hour, time.minute, time.second,
                          static_cast<int>(ms % 1000));
            ASSERT_EQ(cells[1], datetime) << lines[row];
            // The fixture's samples follow each other without a gap, so the last column stays 0 in
            // every row.
            ASSERT_EQ(cells[10], "0") << lines[row];
            for (int channel = 1; channel <= 4; ++channel) {
                const int sample = FixtureSample(i, channel);
                // Volts stand in cells 2 to 5 and raw values in cells 6 to 9, in the same channel
                // order: channel 1 is in cells 2 and 6.
                ASSERT_EQ(cells[static_cast<size_t>(1 + channel)], Volts(sample)) << lines[row];
                ASSERT_EQ(cells[static_cast<size_t>(5 + channel)], std::to_string(sample))
                    << lines[row];
            }
        }
    }
};

TEST_F(CsvExportTest, OneRowPerSampleWithTimeStampVoltsAndBytes) {
    FixtureRecording fixture;
    // Two records, so that the rows cross from one record to the next, between samples 511 and
    // 512.
    fixture.dataRecords = 2;
    WriteFixtureRecording(recording_, fixture);
    ExportSummary summary;
    Status status = ExportCsv(recording_, out_, {}, ExportOptions{}, &summary);
    ASSERT_TRUE(status.ok()) << status.message();
    expectRows(fixture);

    const std::vector<std::string> lines = CrLfLines(ReadText(out_));
    // A few rows written out in full, as a reader sees them.
    // Row 0 is at the header's start.
    EXPECT_EQ(lines[1], "0,2005-12-13T14:30:15.000," + Volts(FixtureSample(0, 1)) + "," +
                            Volts(FixtureSample(0, 2)) + "," + Volts(FixtureSample(0, 3)) + "," +
                            Volts(FixtureSample(0, 4)) + ",61,122,183,244,0");
    EXPECT_EQ(CsvCells(lines[2])[0], "0.01");
    EXPECT_EQ(CsvCells(lines[512])[0], "5.11");
    EXPECT_EQ(CsvCells(lines[513])[0], "5.12");  // the first sample of the second record
    EXPECT_EQ(CsvCells(lines[513])[1], "2005-12-13T14:30:20.120");
    const std::string info = folder_ / "prova_info.csv";
    // The summary lists the files in a fixed order: the rows, the marks, the info.
    EXPECT_EQ(summary.files, (std::vector<std::string>{out_, marks_, info}));
    // Without any marks the marks file is still written, with its heading alone.
    EXPECT_EQ(ReadText(marks_), "record,time_s,comment\r\n");
    EXPECT_EQ(ReadText(info),
              "field,value\r\nstart,2005-12-13T14:30:15.000\r\nsamples_per_second,100\r\n"
              "comment,vaso 2\r\nnote,\r\nsamples,1024\r\ngaps,0\r\nmissing_samples,0\r\n");
}

// Record 1 is the recording's header, so record r starts (r - 2) × 5.12 s into the data: record 4
// at 10.24 s, record 40 at 194.56 s. A mark past the end is still listed with the time it would
// have, while one on the header or without a number gets an empty time.
TEST_F(CsvExportTest, MarksFileListsEveryMarkWithItsTimeAndComment) {
    WriteFixtureRecording(recording_, FixtureRecording{});
    ExportAnnotations annotations;
    annotations.note = "la nota non va nel file dei mark";
    annotations.marks = {{"prova.txt", std::nullopt, "riga senza numero"},
                         {"prova.txt", 1, "sull'intestazione"},
                         {"prova.txt", 2, "prima è"},
                         {"prova.txt", 3, std::nullopt},
                         {"prova.txt", 4, "detto \"così\", poi\r\naltro"},
                         {"prova.txt", 40, "oltre la fine"}};
    ASSERT_TRUE(ExportCsv(recording_, out_, annotations, ExportOptions{}).ok());
    // Only the comment with quotes and a line break is quoted. Its inner quotes are doubled and
    // its line break is kept, so that one mark spans two lines of the file.
    EXPECT_EQ(ReadText(marks_),
              "record,time_s,comment\r\n"
              ",,riga senza numero\r\n"
              "1,,sull'intestazione\r\n"
              "2,0,prima è\r\n"
              "3,5.12,\r\n"
              "4,10.24,\"detto \"\"così\"\", poi\r\naltro\"\r\n"
              "40,194.56,oltre la fine\r\n");
}

// A locale with "," as decimal sign, made from glibc's own it_IT data in a
// folder of the test's own (LOCPATH), so the machine needs no installed
// Italian locale.
bool UseItalianLocale(const std::string& folder) {
    const std::string command =
        "localedef -c -i it_IT -f UTF-8 " + folder + "/it_IT.UTF-8 >/dev/null 2>&1";
    if (std::system(command.c_str()) > 1)  // 1: written, with warnings
        return false;
    ::setenv("LOCPATH", folder.c_str(), 1);
    // setlocale looks in LOCPATH at the time of the call, so the variable has to be set first. A
    // null result means that the locale could not be loaded, and the test is then skipped.
    return std::setlocale(LC_ALL, "it_IT.UTF-8") != nullptr;
}

// Only the decimal sign differs from the classic locale; digit grouping stays off.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST_F(CsvExportTest, CommaDecimalLocaleStillWritesPoints) {
    TempFolder locales;
    if (!UseItalianLocale(locales.path()))
        GTEST_SKIP() << "localedef could not build it_IT.UTF-8 (package locales)";
    // The C library's locale and the global C++ locale are two settings: the first rules printf
    // and strtod, the second the streams made from now on. Both must use a comma for this test to
    // cover either way of writing numbers. The locale owns the facet and deletes it.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    EXPECT_STREQ(probe, "0,5");  // the C library really writes commas now

    FixtureRecording fixture;
    fixture.settings = "13/12/2005 14:30:15:12,5:0:20";  // typed in this locale
    // Has to match the rate in the settings, 1000 / 12.5 = 80 ms, because expectRows counts time
    // with it.
    fixture.periodMs = 80;
    fixture.dataRecords = 1;
    WriteFixtureRecording(recording_, fixture);
    ExportAnnotations annotations;
    annotations.marks = {{"prova.txt", 2, "uno, due"}};
    Status status = ExportCsv(recording_, out_, annotations, ExportOptions{});

    // Both locales go back before the first assert. A failing assert leaves the test at once and
    // would hand the comma to the tests after it, and expectRows itself needs points.
    std::locale::global(previous);
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
    ASSERT_TRUE(status.ok()) << status.message();
    expectRows(fixture);
    EXPECT_EQ(CsvCells(CrLfLines(ReadText(out_))[2])[0], "0.08");
    // The comma inside the comment forces quotes even though the decimal sign stays a point.
    EXPECT_EQ(ReadText(marks_), "record,time_s,comment\r\n2,0,\"uno, due\"\r\n");
}

TEST_F(CsvExportTest, ExistingMarksFileStopsTheExportWithNothingWritten) {
    WriteFixtureRecording(recording_, FixtureRecording{});
    // Only the second of the output files is in the way; the name of the main CSV is free.
    testing::WriteBytes(marks_, {'m'});
    Status status = ExportCsv(recording_, out_, {}, ExportOptions{});
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.message().find("prova_marks.csv esiste già"), std::string::npos)
        << status.message();
    // The listing shows that neither the rows nor the info file was left behind, under a final or
    // a temporary name.
    EXPECT_EQ(folder_.names(), (std::vector<std::string>{"prova.txt", "prova_marks.csv"}));
    EXPECT_EQ(ReadText(marks_), "m");

    ExportOptions replace;
    replace.replace = ReplacePolicy::ReplaceExisting;
    ASSERT_TRUE(ExportCsv(recording_, out_, {}, replace).ok());
    EXPECT_EQ(ReadText(marks_), "record,time_s,comment\r\n");
    // With replacing allowed, the same call goes through and leaves the three outputs beside the
    // recording.
    EXPECT_EQ(folder_.names(), (std::vector<std::string>{"prova.csv", "prova.txt", "prova_info.csv",
                                                         "prova_marks.csv"}));
}

TEST_F(CsvExportTest, FailedWriteLeavesNeitherFile) {
    WriteFixtureRecording(recording_, FixtureRecording{});
    Status status;
    {
        // The fixture's three records make 1536 rows, and 66 bytes a row already pass this limit,
        // so the writing fails partway. The inner braces end the limit before the checks.
        testing::FileSizeLimit limit(100'000);
        status = ExportCsv(recording_, out_, {}, ExportOptions{});
    }
    EXPECT_FALSE(status.ok());
    // The whole folder is compared, so a leftover temporary file would fail the test as well.
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"prova.txt"});
}

}  // namespace
}  // namespace virelo
