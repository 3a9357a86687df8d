// A recording split into a series as it runs: the files joined end to end
// hold exactly what one unsplit recording of the same steps holds.

#include <gtest/gtest.h>

#include <QObject>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "acquisition/session_recorder.h"
#include "recording/recording_file.h"
#include "recording/recording_header.h"
#include "recording/recording_path.h"
#include "recording/recording_probe.h"
#include "recording/recording_series.h"
#include "recording/recording_tail.h"
#include "recording/recording_timing.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_device_link.h"
#include "tests/support/file_helpers.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

using testing::FakeClock;
using testing::FakeDeviceLink;
using testing::TempFolder;

// 100 steps a second from 23:59:41: the session crosses midnight.
const LocalDateTime kOrigin{2026, 12, 15, 23, 59, 41};

SampleStep StepAt(int64_t k, int64_t missingBefore = 0) {
    SampleStep step;
    for (int channel = 1; channel <= 4; ++channel)
        step.frame[static_cast<size_t>(channel + 1)] =
            static_cast<int32_t>((k * 7 + channel * 61) % 256);
    step.timeNs = k * 10'000'000;
    step.missingBefore = missingBefore;
    return step;
}

struct Recorded {
    std::vector<std::string> files;
    std::vector<RecordingGap> gaps;  // with the title of the file told
    std::vector<std::string> gapFiles;
};

// Records steps 0..last (less the skipped ones) at path, split when a
// period is given.
Recorded Record(const std::string& path, int64_t last, std::optional<int64_t> periodSeconds,
                std::pair<int64_t, int64_t> skipped = {-1, -1}) {
    FakeDeviceLink device;
    FakeClock clock;
    SessionRecorder recorder(device, clock);
    Recorded recorded;
    if (periodSeconds)
        recorder.splitInto(RecordingSeries::Named(path, *periodSeconds).value());
    const std::string first =
        periodSeconds ? recorder.series()->freeFileFor(kOrigin).value() : path;
    recorded.files.push_back(first);
    QObject::connect(&recorder, &SessionRecorder::fileStarted,
                     [&](const QString& next) { recorded.files.push_back(next.toStdString()); });
    QObject::connect(&recorder, &SessionRecorder::gapRecorded, [&](const RecordingGap& gap) {
        recorded.gaps.push_back(gap);
        recorded.gapFiles.push_back(recorder.path());
    });
    EXPECT_TRUE(recorder.start(first, ReplacePolicy::KeepExisting, "serra", {}, kOrigin).ok());
    EXPECT_TRUE(recorder.setTimeOrigin(kOrigin).ok());
    recorder.begin();
    int64_t missing = 0;
    for (int64_t k = 0; k <= last; ++k) {
        if (k >= skipped.first && k <= skipped.second) {
            ++missing;
            continue;
        }
        Status taken = recorder.takeStep(StepAt(k, missing));
        missing = 0;
        EXPECT_TRUE(taken.ok()) << taken.message();
    }
    EXPECT_TRUE(recorder.stop().ok());
    return recorded;
}

std::vector<uint8_t> DataRecords(const std::string& path) {
    std::vector<uint8_t> bytes = testing::ReadBytes(path);
    return std::vector<uint8_t>(bytes.begin() + kRecordSize, bytes.end());
}

TEST(SplitRecording, TheFilesJoinedAreOneRecordingOfTheSameTicks) {
    TempFolder folder;
    const int64_t last = 5000;  // 50 s: nine whole records and a tail
    Recorded plain = Record(folder / "intera.txt", last, std::nullopt);
    Recorded split = Record(folder / "serra.txt", last, 10);

    std::vector<std::string> titles;
    for (const std::string& file : split.files)
        titles.push_back(FileTitle(file));
    // A record is 5.12 s: a file ends at the first record boundary of the
    // next 10 s slot, and its name is its first sample's time.
    EXPECT_EQ(titles, (std::vector<std::string>{
                          "serra_2026-12-15_235941.txt", "serra_2026-12-15_235951.txt",
                          "serra_2026-12-16_000001.txt", "serra_2026-12-16_000011.txt",
                          "serra_2026-12-16_000021.txt"}));

    std::vector<uint8_t> joined;
    for (const std::string& file : split.files) {
        Result<RecordingRecord> header = ReadRecordingHeader(file);
        ASSERT_TRUE(header.ok()) << header.message();
        EXPECT_EQ(HeaderComment(header.value()), "serra");
        std::vector<uint8_t> records = DataRecords(file);
        EXPECT_FALSE(records.empty()) << file;
        joined.insert(joined.end(), records.begin(), records.end());
    }
    EXPECT_EQ(joined, DataRecords(plain.files[0]));
    // Each header's start is its first sample's time, in a slot of its own
    // and at most a sample after the previous file's last stamp.
    const RecordingSeries series = RecordingSeries::Named(folder / "serra", 10).value();
    std::vector<int64_t> fileSlots;
    for (size_t i = 0; i < split.files.size(); ++i) {
        auto timing =
            ParseRecordingTiming(HeaderSettings(ReadRecordingHeader(split.files[i]).value()));
        ASSERT_TRUE(timing);
        fileSlots.push_back(series.slotOf(timing->start));
        if (i > 0) {
            const int64_t after =
                SecondsBetween(LastSampleTime(split.files[i - 1]).value(), timing->start);
            EXPECT_TRUE(after == 0 || after == 1) << split.files[i];
        }
    }
    for (size_t i = 1; i < fileSlots.size(); ++i)
        EXPECT_EQ(fileSlots[i], fileSlots[i - 1] + 1);
    // The samples of the unfinished last block are kept beside the last file
    // (the tail says which record of its own file it would be).
    auto samplesAndStamp = [](const std::string& recording) {
        std::vector<uint8_t> tail = testing::ReadBytes(TailPath(recording));
        tail.resize(static_cast<size_t>(kStampField) * kFieldSize);
        return tail;
    };
    EXPECT_EQ(samplesAndStamp(split.files.back()), samplesAndStamp(plain.files[0]));
}

// Ticks missing across a switch lie before the new file's first sample.
TEST(SplitRecording, AGapAcrossTheSwitchOpensTheNewFile) {
    TempFolder folder;
    // 5 s fileSlots: steps 512 (23:59:46) and 1024 (23:59:51) begin new files;
    // ticks 1024..1038 are missing, so step 1039 begins the third file.
    Recorded split = Record(folder / "serra.txt", 2000, 5, {1024, 1038});
    ASSERT_EQ(split.gaps.size(), 1u);
    EXPECT_EQ(split.gaps[0].missingSamples, 15);
    ASSERT_GE(split.files.size(), 3u);
    EXPECT_EQ(split.gapFiles[0], split.files[2]);
    EXPECT_EQ(split.gaps[0].record, 2);
    EXPECT_EQ(split.gaps[0].position, 1);
    EXPECT_EQ(split.gaps[0].start, "2026-12-15T23:59:51.240");
    EXPECT_EQ(split.gaps[0].end, "2026-12-15T23:59:51.380");
    // A gap inside a file keeps its place there.
    Recorded inside = Record(folder / "altra.txt", 2000, 5, {600, 609});
    ASSERT_EQ(inside.gaps.size(), 1u);
    EXPECT_EQ(inside.gapFiles[0], inside.files[1]);
    EXPECT_EQ(inside.gaps[0].record, 2);
    EXPECT_EQ(inside.gaps[0].position, 600 - 512 + 1);
}

}  // namespace
}  // namespace virelo
