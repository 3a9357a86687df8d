#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "recording/file_io.h"
#include "common/status.h"

namespace virelo {

// What commit() does when a file already has the final name.
enum class ReplacePolicy {
    KeepExisting,     // fail and leave the existing file as it is
    ReplaceExisting,  // replace it (the user has been asked)
};

// An output file written under a temporary name in its final folder and
// given its final name only by commit(): a failed or abandoned write never
// leaves a partial file under the final name, and an existing file of that
// name stays untouched until the complete new one takes its place. Writes
// are buffered; every failure comes back as a Status.
class StagedFile {
  public:
    StagedFile() = default;
    ~StagedFile() { abandon(); }
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Creates the temporary file beside finalPath.
    Status create(const std::string& finalPath);

    Status append(std::string_view bytes);

    // Writes what is buffered, flushes the file to the disk, closes it and
    // gives it its final name. On failure the temporary file is removed.
    Status commit(ReplacePolicy policy);

    // Removes the temporary file, if any; the final name is not touched.
    void abandon();

    // Removes the file that commit() put under the final name (used when a
    // companion file of the same export cannot be committed).
    void uncommit();

    const std::string& finalPath() const { return finalPath_; }
    const std::string& temporaryPath() const { return temporaryPath_; }
    int64_t size() const { return written_ + static_cast<int64_t>(buffer_.size()); }

  private:
    Status flush();
    Status fail(Status status);

    std::string finalPath_;
    std::string temporaryPath_;
    UniqueFd fd_;
    std::string buffer_;
    int64_t written_ = 0;
    bool committed_ = false;
};

// Whether two paths name the same existing file.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace virelo
