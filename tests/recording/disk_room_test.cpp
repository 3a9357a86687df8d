// The room left on a recording's disk, judged at the recording's rate.

#include <gtest/gtest.h>

#include "recording/disk_room.h"

namespace virelo {
namespace {

TEST(DiskRoom, TheVerdictFollowsTheTimeLeftAtTheRecordingsRate) {
    // 100 samples a second: 4104 bytes each 5.12 s; with WAV files 400 more.
    EXPECT_DOUBLE_EQ(RecordingBytesPerSecond(100, false), 801.5625);
    EXPECT_DOUBLE_EQ(RecordingBytesPerSecond(100, true), 1201.5625);
    // Less than 600 seconds means stop, less than 3600 running low. Part of a second is dropped,
    // so 599 seconds and 7999 bytes still count as 599, and negative room counts as none.
    const struct {
        int64_t freeBytes;
        double bytesPerSecond;
        DiskVerdict verdict;
        int64_t secondsLeft;
    } cases[] = {
        {8'000'000'000, 8000, DiskVerdict::Enough, 1'000'000},
        {8000 * 3600, 8000, DiskVerdict::Enough, 3600},
        {8000 * 3599, 8000, DiskVerdict::RunningLow, 3599},
        {8000 * 600, 8000, DiskVerdict::RunningLow, 600},
        {8000 * 599 + 7999, 8000, DiskVerdict::Stop, 599},
        {0, 8000, DiskVerdict::Stop, 0},
        {-5, 8000, DiskVerdict::Stop, 0},
    };
    for (const auto& c : cases) {
        DiskOutlook outlook = JudgeDiskRoom(c.freeBytes, c.bytesPerSecond, 600);
        EXPECT_EQ(outlook.verdict, c.verdict) << c.freeBytes;
        EXPECT_EQ(outlook.secondsLeft, c.secondsLeft) << c.freeBytes;
    }
    // Minutes are cut, not rounded: 599 seconds is 9 min.
    EXPECT_EQ(TimeLeftText(7500), "2 h 05 min");
    EXPECT_EQ(TimeLeftText(599), "9 min");
    EXPECT_EQ(TimeLeftText(40), "40 s");
    // A path that does not exist gives an error, not zero free bytes.
    EXPECT_FALSE(FreeBytesAt("/non/esiste").ok());
    EXPECT_GT(FreeBytesAt("/").value(), 0);
}

}  // namespace
}  // namespace virelo
