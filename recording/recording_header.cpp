/*
 * Composes the header record of a recording and reads its texts back. Text is UTF-8 on the
 * callers' side and Windows-1252 inside the record, so it is converted on the way in and again on
 * the way out. The settings text starts with a date and time of fixed width, which lets the start
 * time be read by position alone.
 */
#include "recording/recording_header.h"

#include <cstdio>

#include "common/codepage.h"

namespace virelo {

std::string FormatDateTime(const LocalDateTime& time) {
    // Zero padding keeps every part in its place: 5 March 2006 at 9:07:03 gives "05/03/2006
    // 09:07:03". ReadStartTime depends on these places.
    char text[96];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", time.day, time.month,
                  time.year, time.hour, time.minute, time.second);
    return text;
}

std::string BuildSettingsText(const LocalDateTime& start, const RecordingSettings& settings) {
    return FormatDateTime(start) + ":" + settings.samplesPerSecond + ":" +
           std::to_string(settings.plannedSeconds) + ":" + settings.secondsPerScreen;
}

RecordingRecord BuildHeaderRecord(std::string_view commentUtf8, std::string_view settingsText) {
    // Each character is one byte in Windows-1252, so cutting the bytes cuts
    // the characters.
    std::string comment = Utf8ToCp1252(commentUtf8);
    if (comment.size() > kMaxCommentLength)
        comment.resize(kMaxCommentLength);

    RecordingRecord header;
    SetFieldText(header, kCommentField, comment);
    SetFieldText(header, kSettingsField, Utf8ToCp1252(settingsText));
    // CheckRecordingHeader looks for these two texts, the space at the end included; a header with
    // other texts here is not accepted as a recording.
    SetFieldText(header, 3, "channel 3 ");
    SetFieldText(header, 4, "channel 4 ");
    return header;
}

std::string_view TrimSpaces(std::string_view text) {
    // Only the space character is trimmed, not tabs or line ends. The result is a view into text
    // and is valid only as long as text is.
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string HeaderComment(const RecordingRecord& header) {
    return Cp1252ToUtf8(TrimSpaces(FieldText(header, kCommentField)));
}

std::string HeaderSettings(const RecordingRecord& header) {
    return Cp1252ToUtf8(TrimSpaces(FieldText(header, kSettingsField)));
}

std::string ReadStartTime(const RecordingRecord& header) {
    // The field is taken untrimmed, since the places count from its start: ten characters of date
    // and one space put the time at index 11. "13/12/2005 14:30:15:100:0:20" gives "14:30:15".
    return Cp1252ToUtf8(FieldText(header, kSettingsField).substr(11, 8));
}

std::string ComposeFileInfoText(std::string_view titleUtf8, const RecordingRecord& header) {
    return "Nome del file:" + std::string(titleUtf8) + "\r\n" +
           "data e ora creazione file: " + HeaderSettings(header) + "\r\n" +
           "commento: " + HeaderComment(header);
}

}  // namespace virelo
