#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/status.h"
#include "recording/file_io.h"
#include "recording/output_file.h"

namespace virelo {

// An output file written under a temporary name in its final folder and
// given its final name only by commit(): a failed or abandoned write never
// leaves a partial file under the final name, and an existing file of that
// name stays untouched until the complete new one takes its place. A link
// of the final name is replaced (ReplaceExisting) or counts as a taken name
// (KeepExisting); what it points to is never written. Writes are buffered;
// every failure comes back as a Status.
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

    // Commits every file or none: when one cannot take its name, the others
    // are put back as they were (a file they replaced returns).
    static Status CommitTogether(std::initializer_list<StagedFile*> files, ReplacePolicy policy);

    // Removes the temporary file, if any; the final name is not touched.
    void abandon();

    const std::string& finalPath() const { return finalPath_; }
    const std::string& temporaryPath() const { return file_.temporaryPath(); }
    int64_t size() const { return written_ + static_cast<int64_t>(buffer_.size()); }

  private:
    Status flush();
    Status prepareCommit();
    Status fail(Status status);

    std::string finalPath_;
    OutputFile file_;
    std::string buffer_;
    int64_t written_ = 0;
};

// Whether two paths name the same existing file.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace virelo
