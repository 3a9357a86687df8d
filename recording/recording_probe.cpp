/*
 * Tells whether a file is a recording from its kind, its length and the form of its first record.
 * The cheap checks come first: a file that is not regular, or is shorter than one record, is
 * refused before a header is read. The header check stands by itself, so it also serves for a
 * record already in memory.
 */
#include "recording/recording_probe.h"

#include <sys/stat.h>

#include <cerrno>
#include <string_view>

#include "recording/recording_file.h"

namespace virelo {
namespace {

bool FieldBeginsWith(const RecordingRecord& record, int field, std::string_view text) {
    // Only the start of the field is compared, so the padding after the text does not matter. A
    // field shorter than text does not match.
    return FieldText(record, field).compare(0, text.size(), text) == 0;
}

// "dd/mm/yyyy hh:mm:ss" at the start of the settings text: digits and the
// separators in their places.
bool BeginsWithDateAndTime(std::string_view text) {
    // A '0' here stands for any digit, and the other characters for themselves. Values are not
    // checked: "99/99/9999 99:99:99" has the right shape.
    constexpr std::string_view kShape = "00/00/0000 00:00:00";
    if (text.size() < kShape.size())
        return false;
    for (size_t i = 0; i < kShape.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kShape[i] == '0' ? !digit : text[i] != kShape[i])
            return false;
    }
    return true;
}

}  // namespace

Status CheckRecordingHeader(const RecordingRecord& header, const std::string& path) {
    // Field 1 is left out of the check, as it holds the user's free comment.
    if (!FieldBeginsWith(header, 3, "channel 3 ") || !FieldBeginsWith(header, 4, "channel 4 ") ||
        !BeginsWithDateAndTime(FieldText(header, 2))) {
        return Status::Failure("Il file " + path +
                               " non è una registrazione: la sua intestazione non è quella di "
                               "una registrazione");
    }
    return {};
}

Result<RecordingRecord> ReadRecordingHeader(const std::string& path) {
    // Looked at before it is opened: opening a named pipe would wait for a
    // writer.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return OpenFailure(path, errno);
    if (!S_ISREG(info.st_mode))
        return Status::Failure("Il file " + path + " non è una registrazione: non è un file");
    RecordingFile file;
    if (Status opened = file.openForReading(path); !opened.ok())
        return opened;
    // One whole record, 4104 bytes, is enough: a recording with a header and no data yet passes.
    if (file.countRecords() < 1) {
        return Status::Failure("Il file " + path +
                               " non è una registrazione: è più corto di un record di "
                               "intestazione");
    }
    RecordingRecord header;
    if (Status read = file.readRecord(1, header); !read.ok())
        return read;
    // A header that passes has its time at the place ReadStartTime reads.
    if (Status recording = CheckRecordingHeader(header, path); !recording.ok())
        return recording;
    return header;
}

}  // namespace virelo
