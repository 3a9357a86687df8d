#pragma once

#include <string>

#include "common/clock.h"
#include "recording/recording_record.h"

namespace virelo {

constexpr size_t kStampLength = 20;

// The stamp of a data record: "1" when a mark was set while the block was
// being filled, else "0"; then the date "dd/mm/yyyy", "-" and the time of
// day "hh:mm:ss" at which the record was written. 20 characters.
std::string BuildStamp(bool marked, const LocalDateTime& written);

// The time of day at which a data record was written, "hh:mm:ss":
// characters 13 to 20 of the stamp field.
std::string ReadBlockTime(const RecordingRecord& record);

}  // namespace virelo
