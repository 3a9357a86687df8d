#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "recording/recording_record.h"

namespace virelo {

// The comment keeps its first 100 characters.
constexpr size_t kMaxCommentLength = 100;

// The session settings that the header records.
struct RecordingSettings {
    std::string samplesPerSecond = "100";  // the setting's text
    int64_t plannedSeconds = 0;            // session length in minutes × 60
    std::string secondsPerScreen = "20";   // the setting's text
};

// "dd/mm/yyyy hh:mm:ss", 19 characters.
std::string FormatDateTime(const LocalDateTime& time);

// "dd/mm/yyyy hh:mm:ss:SPS:PLANNEDSECONDS:SECONDSPERSCREEN", for example
// "13/12/2005 14:30:15:100:0:20".
std::string BuildSettingsText(const LocalDateTime& start, const RecordingSettings& settings);

// The header record: field 1 the comment (UTF-8 in, cut to 100 characters),
// field 2 the settings text, fields 3 and 4 "channel 3 " and "channel 4 ",
// the other fields spaces.
RecordingRecord BuildHeaderRecord(std::string_view commentUtf8, std::string_view settingsText);

// The comment of a header record, trimmed of spaces at both ends, in UTF-8.
std::string HeaderComment(const RecordingRecord& header);

// The settings text of a header record, trimmed of spaces, in UTF-8.
std::string HeaderSettings(const RecordingRecord& header);

// The time the recording started, "hh:mm:ss": characters 12 to 19 of the
// settings field.
std::string ReadStartTime(const RecordingRecord& header);

// The information text on a recording, in UTF-8:
// "Nome del file:" + title + CRLF + "data e ora creazione file: " + settings
// + CRLF + "commento: " + comment, the last two trimmed of spaces.
std::string ComposeFileInfoText(std::string_view titleUtf8, const RecordingRecord& header);

// text without the spaces at its two ends.
std::string_view TrimSpaces(std::string_view text);

}  // namespace virelo
