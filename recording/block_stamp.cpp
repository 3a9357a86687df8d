/*
 * Formats and reads a data record's stamp, whose fixed character positions both functions share.
 */
#include "recording/block_stamp.h"

#include <cstdio>

namespace virelo {

std::string BuildStamp(bool marked, const LocalDateTime& written) {
    char text[96];
    std::snprintf(text, sizeof text, "%c%02d/%02d/%04d-%02d:%02d:%02d", marked ? '1' : '0',
                  written.day, written.month, written.year, written.hour, written.minute,
                  written.second);
    return text;
}

// Offset 12 skips the mark, the ten date characters and the dash.
std::string ReadBlockTime(const RecordingRecord& record) {
    return FieldText(record, kStampField).substr(12, 8);
}

}  // namespace virelo
