#pragma once

#include <optional>
#include <string>

#include "common/status.h"
#include "recording/recording_record.h"

namespace virelo {

// The samples of a recording's last block that never filled (the recording
// stopped inside it) are kept beside the recording, never in it: the
// recording itself holds only whole blocks, as every reader of the format
// expects. The tail is one data record, as the recording would have held it,
// whose first `samples` samples are real; field 7 says how many and which
// record it would be: "campioni 300 record 5". A tail that does not follow
// the recording's last record (the recording was replaced or grew) is not
// its tail.
struct RecordingTail {
    RecordingRecord record;
    int samples = 0;           // 1..511
    int64_t recordNumber = 0;  // the record it would be: the recording's last + 1
};

// The tail's file: the recording's path followed by ".coda".
std::string TailPath(const std::string& recordingPath);

// Writes the tail of the recording at recordingPath, replacing an earlier
// tail of that recording.
Status WriteRecordingTail(const std::string& recordingPath, const RecordingTail& tail);

// Removes the tail of a recording of that name (a recording that starts
// anew has none).
void RemoveRecordingTail(const std::string& recordingPath);

// The tail of the recording at recordingPath, which holds recordCount
// records: nothing when there is none, or none that follows this recording.
// A tail that cannot be read (other than missing) is a failure.
Result<std::optional<RecordingTail>> ReadRecordingTail(const std::string& recordingPath,
                                                       int64_t recordCount);

}  // namespace virelo
