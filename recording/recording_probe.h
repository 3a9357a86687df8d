#pragma once

#include <string>

#include "common/status.h"
#include "recording/recording_record.h"

namespace virelo {

// Reads the header record of a file that the user chose as a recording,
// without keeping the file open. Fails, with a message that names the file,
// when the file is missing or unreadable, is not a plain file, holds less
// than one whole record, or has a header that no recording has (fields 3
// and 4 do not begin with "channel 3 " and "channel 4 "): an export of notes,
// a WAV file or any other text file chosen by mistake is told apart here.
Result<RecordingRecord> ReadRecordingHeader(const std::string& path);

// Whether header is the header of a recording: fields 3 and 4 begin with
// "channel 3 " and "channel 4 ", and the settings text begins with a date
// and time "dd/mm/yyyy hh:mm:ss". Fails with a message naming path.
Status CheckRecordingHeader(const RecordingRecord& header, const std::string& path);

}  // namespace virelo
