// What a scan hands to its second thread: the records read ahead, whatever
// the slices the caller takes, and events measured by two threads at once,
// each once, however many wait.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "events/event_measuring.h"
#include "export/export_source.h"
#include "export/record_read_ahead.h"
#include "tests/events/event_fixture.h"
#include "tests/support/temp_folder.h"

namespace virelo::testing {
namespace {

bool SameRecords(const std::vector<RecordingRecord>& a, const std::vector<RecordingRecord>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return std::memcmp(x.bytes.data(), y.bytes.data(), x.bytes.size()) == 0;
           });
}

TEST(RecordReadAhead, GivesTheRecordsAsReadingThemDoesWhateverTheSlices) {
    TempFolder folder;
    EventRecordingPlan plan;
    plan.seconds = 600;  // 117 data records and a tail
    WriteEventRecording(folder / "a.txt", plan);
    ExportSource source;
    ASSERT_TRUE(source.open(folder / "a.txt").ok());
    ASSERT_GE(source.dataRecords(), 110);
    // Slices of one, of three (the last shorter), of fifty (read in parts by
    // both threads), and a caller that skips ahead and goes back.
    const std::vector<std::vector<std::pair<int64_t, int64_t>>> takes = {
        {{1, 1}, {2, 1}, {3, 1}, {4, 1}},
        {{1, 3}, {4, 3}, {7, 3}, {10, 3}},
        {{1, 50}, {51, 50}, {101, source.dataRecords() - 100}},
        {{1, 2}, {5, 2}, {7, 2}, {2, 3}, {5, 1}, {6, 50}, {56, 50}},
    };
    for (const auto& slices : takes) {
        RecordReadAhead reader(source);
        for (const auto& [first, count] : slices) {
            std::vector<RecordingRecord> ahead, direct;
            ASSERT_TRUE(reader.take(first, count, ahead).ok()) << first << " +" << count;
            ASSERT_TRUE(source.read(first, count, direct).ok());
            EXPECT_TRUE(SameRecords(ahead, direct)) << first << " +" << count;
        }
    }
    // Records the file does not hold are refused, not invented.
    RecordReadAhead reader(source);
    std::vector<RecordingRecord> records;
    EXPECT_FALSE(reader.take(source.dataRecords(), 2, records).ok());
}

TEST(RecordReadAhead, DoesTheOfferedWorkBetweenReads) {
    TempFolder folder;
    EventRecordingPlan plan;
    plan.seconds = 60;
    WriteEventRecording(folder / "a.txt", plan);
    ExportSource source;
    ASSERT_TRUE(source.open(folder / "a.txt").ok());
    std::atomic<int> jobs = 40, done = 0;
    {
        RecordReadAhead reader(source, [&] {
            if (jobs.load() == 0)
                return false;
            --jobs;
            ++done;
            return true;
        });
        std::vector<RecordingRecord> records;
        ASSERT_TRUE(reader.take(1, 2, records).ok());
        reader.offerWork();
        for (int i = 0; i < 2000 && done.load() < 40; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // More offered after the thread ran out (and maybe slept).
        jobs = 5;
        reader.offerWork();
        for (int i = 0; i < 2000 && done.load() < 45; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(reader.take(3, 2, records).ok());
    }
    EXPECT_EQ(done.load(), 45);
}

// A rise over 20 samples to `height` above a flat 128 and a slower fall
// back, after a quiet lead of 200 samples.
EventCandidate Pulse(int64_t firstTick, int height) {
    EventCandidate candidate;
    candidate.firstTick = firstTick;
    candidate.samples.assign(400, 128);
    for (int i = 0; i < 60; ++i) {
        const int up = std::min(i, 20) * height / 20;
        const int down = std::max(0, i - 30) * height / 30;
        candidate.samples[static_cast<size_t>(200 + i)] = static_cast<uint8_t>(128 + up - down);
    }
    candidate.crossing = 205;
    candidate.baseline = 128;
    candidate.smoothing = 5;
    return candidate;
}

TEST(EventMeasuring, MeasuresEveryCandidateOnceWhicheverThreadTakesIt) {
    EventMeasuring measuring(DetectorSettings{}, 100);
    std::atomic<bool> stop = false;
    std::thread other([&] {
        while (!stop.load()) {
            if (!measuring.measureOne())
                std::this_thread::yield();
        }
    });
    // Batches larger than may wait: some are measured by the caller at once.
    int64_t tick = 0;
    for (int batch = 0; batch < 6; ++batch) {
        std::vector<EventCandidate> candidates;
        for (int i = 0; i < 100; ++i, tick += 1000)
            candidates.push_back(Pulse(tick, 30 + i % 20));
        measuring.add(candidates);
        EXPECT_TRUE(candidates.empty());
    }
    std::vector<DetectedEvent> events = measuring.takeEvents();
    stop = true;
    other.join();
    ASSERT_EQ(events.size(), 600u);
    std::sort(events.begin(), events.end(),
              [](const auto& a, const auto& b) { return a.onsetTick < b.onsetTick; });
    for (size_t i = 0; i < events.size(); ++i) {
        // The onset lies where the pulse leaves 128, 200 samples in.
        EXPECT_NEAR(events[i].onsetTick - static_cast<int64_t>(i) * 1000, 200, 2) << i;
    }
    EXPECT_TRUE(measuring.takeEvents().empty());
}

}  // namespace
}  // namespace virelo::testing
