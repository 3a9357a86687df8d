#include "recording/recording_file.h"

namespace virelo {

Status RecordingFile::openForReading(const std::string& path) {
    close();
    Status status = OpenForReading(path, fd_);
    if (status.ok())
        path_ = path;
    return status;
}

Status RecordingFile::create(const std::string& path) {
    close();
    Status status = CreateOrReplace(path, fd_);
    if (status.ok())
        path_ = path;
    return status;
}

void RecordingFile::close() {
    fd_.reset();
    path_.clear();
}

int64_t RecordingFile::countRecords() const {
    if (!isOpen())
        return 0;
    return WholeRecords(FileSize(fd_.get()));
}

Status RecordingFile::readRecord(int64_t n, RecordingRecord& record) const {
    if (!isOpen())
        return Status::Failure("Nessun file di registrazione aperto");
    int64_t count = countRecords();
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
    return WriteAllAt(fd_.get(), record.bytes.data(), record.bytes.size(), RecordOffset(n), path_);
}

}  // namespace virelo
