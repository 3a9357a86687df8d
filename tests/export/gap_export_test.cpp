// Exports of a recording with a gap (ticks the recorder gave no sample for)
// and a tail (the samples of its unfinished last block): every sample at its
// own time, the gap shown, nothing left out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/csv_export.h"
#include "export/edf_export.h"
#include "recording/recording_tail.h"
#include "tests/export/edf_test_reader.h"
#include "tests/export/export_fixture.h"
#include "tests/recording/recording_test_support.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

using testing::CrLfLines;
using testing::CsvCells;
using testing::FixtureRecording;
using testing::FixtureSample;
using testing::ReadEdf;
using testing::ReadText;
using testing::Tal;
using testing::TempFolder;
using testing::Trimmed;
using testing::WriteFixtureRecording;

// Two data records at 100 a second, 300 ticks missing before the second
// (3 s), and a tail of 300 samples: 1324 samples over 16.24 s.
class GapExportTest : public ::testing::Test {
  protected:
    GapExportTest() {
        FixtureRecording fixture;
        fixture.dataRecords = 2;
        WriteFixtureRecording(recording_, fixture);
        RecordingTail tail;
        for (int j = 1; j <= 300; ++j) {
            for (int channel = 1; channel <= 4; ++channel)
                PutSample(tail.record, channel, j, FixtureSample(1024 + j - 1, channel));
        }
        tail.samples = 300;
        tail.recordNumber = 4;
        EXPECT_TRUE(WriteRecordingTail(recording_, tail).ok());
        annotations_.gaps = {{3, 1, 300, "2005-12-13T14:30:20.120", "2005-12-13T14:30:23.110"}};
    }

    TempFolder folder_;
    std::string recording_ = folder_ / "buco.txt";
    ExportAnnotations annotations_;
};

TEST_F(GapExportTest, CsvRowsJumpOverTheGapAndKeepTheTail) {
    const std::string out = folder_ / "buco.csv";
    ASSERT_TRUE(ExportCsv(recording_, out, annotations_, ExportOptions{}).ok());
    const std::vector<std::string> lines = CrLfLines(ReadText(out));
    ASSERT_EQ(lines.size(), 1u + 1324);
    struct Row {
        size_t row;  // from 1
        const char* time;
        const char* datetime;
        const char* gapBefore;
    };
    for (const Row& r : {Row{1, "0", "2005-12-13T14:30:15.000", "0"},
                         Row{512, "5.11", "2005-12-13T14:30:20.110", "0"},
                         Row{513, "8.12", "2005-12-13T14:30:23.120", "300"},
                         Row{1024, "13.23", "2005-12-13T14:30:28.230", "0"},
                         Row{1025, "13.24", "2005-12-13T14:30:28.240", "0"},
                         Row{1324, "16.23", "2005-12-13T14:30:31.230", "0"}}) {
        const std::vector<std::string> cells = CsvCells(lines[r.row]);
        ASSERT_EQ(cells.size(), 11u);
        EXPECT_EQ(cells[0], r.time) << r.row;
        EXPECT_EQ(cells[1], r.datetime) << r.row;
        EXPECT_EQ(cells[10], r.gapBefore) << r.row;
        EXPECT_EQ(cells[6], std::to_string(FixtureSample(static_cast<int64_t>(r.row) - 1, 1)));
    }
    const std::string info = ReadText(folder_ / "buco_info.csv");
    EXPECT_NE(info.find("samples,1324\r\ngaps,1\r\nmissing_samples,300\r\n"), std::string::npos)
        << info;
}

// A recording with a gap becomes EDF+D: the records after the gap start at
// their true onset, and a "Gap" annotation says how long it was.
TEST_F(GapExportTest, EdfIsDiscontinuousWithEachRecordAtItsOnset) {
    const std::string out = folder_ / "buco.edf";
    ASSERT_TRUE(ExportEdf(recording_, out, annotations_, ExportOptions{}).ok());
    std::string error;
    auto file = ReadEdf(out, &error);
    ASSERT_TRUE(file.has_value()) << error;
    EXPECT_EQ(Trimmed(file->reserved), "EDF+D");
    // 512 and 1324 cut records of 64 samples: the records hold 4.
    EXPECT_EQ(Trimmed(file->signalFields[0].samplesPerRecord), "4");
    EXPECT_EQ(Trimmed(file->duration), "0.04");
    EXPECT_EQ(Trimmed(file->dataRecords), "331");
    ASSERT_EQ(file->samples[0].size(), 1324u);
    EXPECT_EQ(file->samples[0][1323], FixtureSample(1323, 1));

    auto onset = [&](size_t record) {
        auto tals = testing::ParseTals(file->annotationRecords[record], &error);
        EXPECT_TRUE(tals.has_value()) << error;
        return tals ? tals->front().onset : std::string();
    };
    EXPECT_EQ(onset(0), "+0");
    EXPECT_EQ(onset(127), "+5.08");   // samples 508..511
    EXPECT_EQ(onset(128), "+8.12");   // sample 512, after 300 missing ticks
    EXPECT_EQ(onset(256), "+13.24");  // the tail's first sample
    auto tals = testing::ParseTals(file->annotationRecords[128], &error);
    ASSERT_TRUE(tals.has_value()) << error;
    ASSERT_EQ(tals->size(), 2u);
    EXPECT_EQ(tals->back(), (Tal{"+5.12", "3", {"Gap"}}));
}

}  // namespace
}  // namespace virelo
