#include "recording/recording_probe.h"

#include <sys/stat.h>

#include <cerrno>
#include <string_view>

#include "recording/recording_file.h"

namespace virelo {
namespace {

bool FieldBeginsWith(const RecordingRecord& record, int field, std::string_view text) {
    return FieldText(record, field).compare(0, text.size(), text) == 0;
}

}  // namespace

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
    if (file.countRecords() < 1) {
        return Status::Failure("Il file " + path +
                               " non è una registrazione: è più corto di un record di "
                               "intestazione");
    }
    RecordingRecord header;
    if (Status read = file.readRecord(1, header); !read.ok())
        return read;
    if (!FieldBeginsWith(header, 3, "channel 3 ") || !FieldBeginsWith(header, 4, "channel 4 ")) {
        return Status::Failure("Il file " + path +
                               " non è una registrazione: la sua intestazione non è quella di "
                               "una registrazione");
    }
    return header;
}

}  // namespace virelo
