// A series joined into one recording: every sample in order, the time
// between files and each file's gaps as gaps, the marks on their records.

#include <gtest/gtest.h>

#include <filesystem>

#include "annotations/annotation_db.h"
#include "export/export_annotations.h"
#include "export/export_source.h"
#include "export/series_join.h"
#include "tests/overview/overview_fixture.h"
#include "tests/support/temp_folder.h"

namespace virelo::testing {
namespace {

int Counting(int64_t i, int channel) {
    return static_cast<int>((i * 3 + channel * 50) % 200) + 30;
}

std::vector<int> Channel1(const std::string& path) {
    ExportSource source;
    EXPECT_TRUE(source.open(path).ok());
    std::vector<RecordingRecord> records;
    std::vector<int> samples;
    EXPECT_TRUE(source.read(1, source.dataRecords(), records).ok());
    for (const RecordingRecord& record : records)
        for (int j = 1; j <= kBlockLength; ++j)
            samples.push_back(GetSample(record, 1, j));
    if (source.tail())
        for (int j = 1; j <= source.tail()->samples; ++j)
            samples.push_back(GetSample(source.tail()->record, 1, j));
    return samples;
}

TEST(SeriesJoin, TheFilesOfASeriesBecomeOneRecordingWithTheirGapsAndMarks) {
    TempFolder folder;
    AnnotationDb db(folder.path());
    ASSERT_TRUE(db.checkAnnotationDb());
    // 10 samples a second: the first file holds 1,000 (a record and a tail
    // of 488, stopped there), the second starts 2 minutes after the first,
    // 200 ticks after the first's last sample, with a gap of its own.
    const std::string a = folder / "serra_2026-12-15_1000.txt";
    const std::string b = folder / "serra_2026-12-15_1002.txt";
    WriteSyntheticRecording(a, {2026, 12, 15, 10, 0, 0}, 10, 1000, Counting);
    WriteSyntheticRecording(b, {2026, 12, 15, 10, 2, 0}, 10, 1500,
                            [](int64_t i, int c) { return Counting(i + 1000, c); });
    ASSERT_TRUE(StoreRecordingGap(db, "serra_2026-12-15_1002.txt", {2, 10, 30, "", ""}));
    ASSERT_TRUE(db.addMark("serra_2026-12-15_1000.txt", 2));
    ASSERT_TRUE(db.addMark("serra_2026-12-15_1002.txt", 3));
    ASSERT_TRUE(db.setMarkNote("serra_2026-12-15_1002.txt", 3, "innaffiata"));

    const std::string joined = folder / "serra_intera.txt";
    Result<JoinedSeries> made = JoinSeries(b, joined, &db);
    ASSERT_TRUE(made.ok()) << made.message();
    EXPECT_EQ(made.value().files, 2);
    EXPECT_EQ(made.value().samples, 2500);

    std::vector<int> expected = Channel1(a);
    const std::vector<int> second = Channel1(b);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(Channel1(joined), expected);

    Result<ExportAnnotations> stored = LoadExportAnnotations(db, "serra_intera.txt");
    ASSERT_TRUE(stored.ok());
    const auto& gaps = stored.value().gaps;
    ASSERT_EQ(gaps.size(), 2u);
    // Between the files: ticks 1000..1199, before joined sample 1000.
    EXPECT_EQ(gaps[0].record, 2 + 1000 / 512);
    EXPECT_EQ(gaps[0].position, 1000 % 512 + 1);
    EXPECT_EQ(gaps[0].missingSamples, 200);
    EXPECT_EQ(gaps[0].start, "2026-12-15T10:01:40.000");
    EXPECT_EQ(gaps[0].end, "2026-12-15T10:01:59.900");
    // The second file's own gap, before its tenth sample.
    EXPECT_EQ(gaps[1].record, 2 + 1009 / 512);
    EXPECT_EQ(gaps[1].position, 1009 % 512 + 1);
    EXPECT_EQ(gaps[1].missingSamples, 30);
    const auto& marks = stored.value().marks;
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].record, 2);
    EXPECT_EQ(marks[1].record, 2 + (1000 + 512) / 512);
    EXPECT_EQ(marks[1].note, "innaffiata");

    // Not a series, an existing name, nothing left behind by a refusal.
    EXPECT_FALSE(JoinSeries(folder / "serra.txt", folder / "x.txt", &db).ok());
    EXPECT_FALSE(JoinSeries(a, joined, &db).ok());
    WriteSyntheticRecording(folder / "serra_2026-12-15_1010.txt", {2026, 12, 15, 10, 10, 0}, 100,
                            600, Counting);
    EXPECT_FALSE(JoinSeries(a, folder / "y.txt", &db).ok()) << "another rate";
    EXPECT_FALSE(std::filesystem::exists(folder / "y.txt"));
}

}  // namespace
}  // namespace virelo::testing
