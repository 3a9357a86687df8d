#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/clock.h"
#include "recording/recording_record.h"

namespace virelo {

// What a recording's header says about time: when the recording started and
// how far apart its samples lie.
struct RecordingTiming {
    LocalDateTime start;
    // Milliseconds between two samples: the live session's tick period for
    // the header's samples per second (1000 / rate in whole milliseconds,
    // halves to even, at least 1). 100 gives 10; 300 gives 3, so such a
    // recording really holds 333.3 samples a second.
    int64_t samplePeriodMs = 10;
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
