#pragma once

#include <cstdint>
#include <string>

#include "common/status.h"
#include "recording/file_io.h"
#include "recording/recording_record.h"

namespace virelo {

// A recording file opened for direct access by record number. Record n
// (from 1) starts at byte (n - 1) × 4104; offsets are 64-bit, so files
// beyond 2 GiB work. Each write goes straight to the operating system (no
// buffer of our own), so a record is in the file once writeRecord returns.
class RecordingFile {
  public:
    RecordingFile() = default;

    // Opens an existing recording for reading; anything but a regular file
    // (a directory, a named pipe, a device) is refused at once.
    Status openForReading(const std::string& path);
    // Creates a new file for reading and writing; a taken name (a link
    // included) fails with EEXIST.
    Status create(const std::string& path);
    // Takes over a file that is open for reading and writing under path.
    void adopt(UniqueFd fd, const std::string& path);
    void close();

    bool isOpen() const { return fd_.valid(); }
    const std::string& path() const { return path_; }
    int fd() const { return fd_.get(); }

    // Whole records in the file: its size / 4104; a trailing part of a
    // record is not counted. 0 when the file is not open.
    int64_t countRecords() const;

    // Reads record n; fails when the file holds no whole record n.
    Status readRecord(int64_t n, RecordingRecord& record) const;
    // Writes record n (n >= 1). A write that fails (a full disk) leaves
    // the file as long as it was: no part of the record stays behind.
    Status writeRecord(int64_t n, const RecordingRecord& record);

  private:
    UniqueFd fd_;
    std::string path_;
};

// The number of whole records in a file of sizeBytes bytes.
constexpr int64_t WholeRecords(int64_t sizeBytes) {
    return sizeBytes < 0 ? 0 : sizeBytes / kRecordSize;
}

// Byte offset of record n (from 1).
constexpr int64_t RecordOffset(int64_t n) {
    return (n - 1) * static_cast<int64_t>(kRecordSize);
}

}  // namespace virelo
