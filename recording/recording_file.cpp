/*
 * Gives access to the records of one open file by number, turning each number into a byte offset
 * and checking it first. Opening, creating and adopting all close the file held before, so an
 * object has at most one file. The path is kept beside the descriptor to name the file in
 * messages.
 */
#include "recording/recording_file.h"

namespace virelo {

Status RecordingFile::openForReading(const std::string& path) {
    close();
    // The previous file is closed by now, so a failure here leaves the object closed, not on its
    // old file.
    Result<UniqueFd> opened = OpenForReading(path);
    if (!opened.ok())
        return opened.status();
    fd_ = std::move(opened.value());
    path_ = path;
    return {};
}

Status RecordingFile::create(const std::string& path) {
    close();
    Status status = CreateNew(path, fd_);
    if (status.ok())
        path_ = path;
    return status;
}

void RecordingFile::adopt(UniqueFd fd, const std::string& path) {
    close();
    fd_ = std::move(fd);
    path_ = path;
}

void RecordingFile::close() {
    fd_.reset();
    path_.clear();
}

int64_t RecordingFile::countRecords() const {
    if (!isOpen())
        return 0;
    // The size is asked for on every call, so records added meanwhile are counted. A negative size
    // counts as 0 records.
    return WholeRecords(FileSize(fd_.get()));
}

Status RecordingFile::readRecord(int64_t n, RecordingRecord& record) const {
    if (!isOpen())
        return Status::Failure("Nessun file di registrazione aperto");
    int64_t count = countRecords();
    // A file of 8308 bytes holds two whole records (8208 bytes): record 3 is refused although 100
    // bytes of it are there.
    if (n < 1 || n > count) {
        return Status::Failure("Il file " + path_ + " non contiene il record " + std::to_string(n) +
                               " (record presenti: " + std::to_string(count) + ")");
    }
    return ReadAllAt(fd_.get(), record.bytes.data(), record.bytes.size(), RecordOffset(n), path_);
}

Status RecordingFile::writeRecord(int64_t n, const RecordingRecord& record) {
    if (!isOpen())
        return Status::Failure("Nessun file di registrazione aperto");
    if (n < 1) {
        return Status::Failure("Numero di record non valido: " + std::to_string(n));
    }
    // Taken before the write, because it is the length a failed write is cut back to.
    const int64_t before = FileSize(fd_.get());
    Status status =
        WriteAllAt(fd_.get(), record.bytes.data(), record.bytes.size(), RecordOffset(n), path_);
    // Rewriting a record inside the file does not lengthen it, so nothing is cut then. With a
    // negative size from before there is no length to return to.
    if (!status.ok() && before >= 0 && FileSize(fd_.get()) > before) {
        // Part of the record went in before the disk filled: cut it off, so
        // that the file ends with its last whole record.
        [[maybe_unused]] int ignored = TruncateTo(fd_.get(), before);
    }
    return status;
}

}  // namespace virelo
