#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/status.h"
#include "recording/recording_gap.h"

namespace virelo {

// The lowest and highest value (0..255) a channel took in a span of time;
// empty when no sample fell in it (a gap, or beyond the recording).
struct ValueRange {
    uint8_t low = 255;
    uint8_t high = 0;

    bool empty() const { return low > high; }
    void add(uint8_t value) {
        low = value < low ? value : low;
        high = value > high ? value : high;
    }
    void add(const ValueRange& other) {
        if (!other.empty()) {
            add(other.low);
            add(other.high);
        }
    }
    bool operator==(const ValueRange&) const = default;
};

using ChannelRanges = std::array<ValueRange, 4>;

// The minimum and maximum of each channel for every second of a recording's
// own time (second k: from its start + k s), and for every minute, made in
// one read of the file. The samples lie at their ticks (the gaps stored for
// the recording move the later ones on), so a gap leaves its seconds empty.
struct RecordingSummary {
    LocalDateTime start;  // the header's start time
    double samplesPerSecond = 100;
    int64_t records = 0;                 // whole data records summarised
    int64_t samples = 0;                 // samples summarised, the tail's included
    std::vector<ChannelRanges> seconds;  // per second
    std::vector<ChannelRanges> minutes;  // per minute, from the seconds

    bool operator==(const RecordingSummary&) const = default;
};

// The summary's file beside the recording: its path followed by
// ".sommario".
std::string SummaryPath(const std::string& recordingPath);

// The summary of the recording at path with its gaps: the stored one when
// it still describes the recording (the same size, time and gaps); brought
// up to date from the records added since when the recording only grew;
// else (absent, damaged, stale) made anew from the file. A summary that
// cannot be stored (a read-only folder) is still returned. The tail's
// samples are summarised each time, never stored.
Result<RecordingSummary> LoadRecordingSummary(const std::string& path,
                                              const std::vector<RecordingGap>& gaps);

// The same made from the file alone, read once, stored nowhere.
Result<RecordingSummary> BuildRecordingSummary(const std::string& path,
                                               const std::vector<RecordingGap>& gaps);

}  // namespace virelo
