// The slices a scan's lanes share: every reader gets every record as
// reading the file gives it, whatever the pace of the others; a failed read
// reaches them all, and stopping wakes a reader that waits.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "export/export_source.h"
#include "export/record_slice_ring.h"
#include "tests/events/event_fixture.h"
#include "tests/support/temp_folder.h"

namespace virelo::testing {
namespace {

// The sizes are compared first because std::equal takes no end for b and would read past it if b
// were shorter.
bool SameRecords(std::span<const RecordingRecord> a, const std::vector<RecordingRecord>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return std::memcmp(x.bytes.data(), y.bytes.data(), x.bytes.size()) == 0;
           });
}

TEST(RecordSliceRing, EveryReaderGetsEveryRecordAsReadingGivesItWhateverThePace) {
    TempFolder folder;
    EventRecordingPlan plan;
    plan.seconds = 600;  // 117 data records and a tail
    WriteEventRecording(folder / "a.txt", plan);
    ExportSource source;
    ASSERT_TRUE(source.open(folder / "a.txt").ok());
    ASSERT_EQ(source.dataRecords(), 117);
    const struct {
        int readers;
        int64_t sliceRecords;
        int buffers;
    } cases[] = {{1, 1, 1}, {2, 7, 2}, {3, 50, 4}, {2, 200, 3}};
    // The cases run from one reader with a single buffer to a slice of 200 records, longer than
    // the whole recording.
    for (const auto& c : cases) {
        RecordSliceRing ring(source, c.readers, c.sliceRecords, c.buffers);
        // Rounded up so that a partial last slice counts: slices of 7 give 17, of 50 give 3 and of
        // 200 give 1.
        ASSERT_EQ(ring.sliceCount(), (117 + c.sliceRecords - 1) / c.sliceRecords);
        std::vector<std::thread> readers;
        // Each thread writes only its own element and the vector never grows, so no lock is
        // needed.
        std::vector<int> mismatches(static_cast<size_t>(c.readers), 0);
        for (int r = 0; r < c.readers; ++r) {
            // r is captured by value because the loop changes it while the threads run. The rest
            // is captured by reference and outlives them, as they are joined below.
            readers.emplace_back([&, r] {
                for (int64_t slice = 0; slice < ring.sliceCount(); ++slice) {
                    std::span<const RecordingRecord> records;
                    std::vector<RecordingRecord> direct;
                    const int64_t first = ring.firstRecordOf(slice);
                    // 118 is one past the last data record, so the last slice is cut short: with
                    // slices of 50, one that starts at record 101 has 17 records.
                    const int64_t count = std::min(c.sliceRecords, 118 - first);
                    if (!ring.take(slice, records).ok() ||
                        !source.read(first, count, direct).ok() || !SameRecords(records, direct))
                        ++mismatches[static_cast<size_t>(r)];
                    // The readers go at different paces.
                    if (r == 1 && slice % 3 == 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    // Given back only after the comparison, since records is a view and the buffer
                    // may be filled again afterwards. It is given back after a mismatch too, or
                    // the other readers could wait for it without end.
                    ring.giveBack(slice);
                }
            });
        }
        // Joining comes before the counts are read and before the ring goes out of scope.
        for (auto& reader : readers)
            reader.join();
        for (int r = 0; r < c.readers; ++r)
            EXPECT_EQ(mismatches[static_cast<size_t>(r)], 0)
                << "reader " << r << " of " << c.readers << ", slices of " << c.sliceRecords;
    }
}

TEST(RecordSliceRing, AFailedReadReachesEveryReaderAndStoppingWakesAWaitingOne) {
    TempFolder folder;
    EventRecordingPlan plan;
    plan.seconds = 600;
    const std::string path = folder / "a.txt";
    WriteEventRecording(path, plan);
    ExportSource source;
    ASSERT_TRUE(source.open(path).ok());
    {
        // The file cut short after it was opened: its last slice is gone.
        std::filesystem::resize_file(path, std::filesystem::file_size(path) - 10 * 4104);
        // Three buffers hold all three slices at once, so the takes below never have to wait
        // although nothing is given back.
        RecordSliceRing ring(source, 2, 50, 3);
        std::span<const RecordingRecord> records;
        // Both readers are played in turn by this thread. The second must get the same two slices
        // and the same failure as the first.
        for (int reader = 0; reader < 2; ++reader) {
            EXPECT_TRUE(ring.take(0, records).ok());
            EXPECT_TRUE(ring.take(1, records).ok());
            EXPECT_FALSE(ring.take(2, records).ok()) << "reader " << reader;
        }
    }
    {
        // One reader waits for a buffer the other never gives back.
        RecordSliceRing ring(source, 2, 10, 2);
        std::span<const RecordingRecord> records;
        // This thread plays one of the two readers. Slices 0 and 1 are given back once each where
        // the ring expects two readers, so both buffers stay in use and slice 2 finds none free.
        ASSERT_TRUE(ring.take(0, records).ok());
        ring.giveBack(0);
        ASSERT_TRUE(ring.take(1, records).ok());
        ring.giveBack(1);
        // Starts as true, so only a take that returns with a failure can make the last check pass.
        bool taken = true;
        std::thread waiting([&] { taken = ring.take(2, records).ok(); });
        // Gives the thread time to start waiting. If stop came first, the test would not show that
        // a waiting reader is woken.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ring.stop();
        waiting.join();
        EXPECT_FALSE(taken);
    }
}

}  // namespace
}  // namespace virelo::testing
