#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/clock.h"
#include "recording/recording_record.h"

namespace virelo {

// What a recording's header says about time: when its first sample was
// taken and how many samples a second it took (the live session's ticks run
// at exactly that rate). Tick k (from 0, the first sample's) lies k / rate
// seconds after the start; a gap makes the samples after it later than
// their index says.
struct RecordingTiming {
    LocalDateTime start;
    double samplesPerSecond = 100;

    int64_t tickOffsetUs(int64_t tick) const {
        return static_cast<int64_t>(std::llround(static_cast<long double>(tick) * 1e6L /
                                                 static_cast<long double>(samplesPerSecond)));
    }
    int64_t tickOffsetMs(int64_t tick) const {
        return static_cast<int64_t>(std::llround(static_cast<long double>(tick) * 1e3L /
                                                 static_cast<long double>(samplesPerSecond)));
    }
};

// "dd/mm/yyyy hh:mm:ss" with a real calendar date and time of day; nothing
// for any other text.
std::optional<LocalDateTime> ParseDateTime(std::string_view text);

// A samples-per-second text as it was typed, "." or "," as decimal sign;
// nothing unless it is a positive number of reasonable size.
std::optional<double> ParseSamplesPerSecond(std::string_view text);

// The timing in a header's settings text
// "dd/mm/yyyy hh:mm:ss:RATE:PLANNED:SCREEN"; nothing when its date, time or
// rate cannot be read.
std::optional<RecordingTiming> ParseRecordingTiming(std::string_view settingsText);

// The date and time stamped on a data record when it was written
// (characters 2 to 20 of field 6, "dd/mm/yyyy-hh:mm:ss"); nothing when the
// stamp is not readable.
std::optional<LocalDateTime> ReadStampDateTime(const RecordingRecord& record);

}  // namespace virelo
