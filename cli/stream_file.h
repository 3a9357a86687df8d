#pragma once

#include <string>

#include "common/status.h"

namespace virelo::cli {

// The name of the copy of standard input, as messages about it show it.
inline constexpr const char* kStandardInputName = "standard-input";

// A file operand of a command, which "-" turns into standard input or
// standard output. The readers and writers of recordings and exports work on
// files they can seek in; for "-" they get a file in a private temporary
// folder instead: for an input, a copy of standard input; for an output, the
// file the command writes, copied to standard output by deliver(). The
// folder goes with the object.
class StreamFile {
  public:
    // operand as it is, or for "-" a copy of standard input named fileName.
    static Result<StreamFile> Input(const std::string& operand, const std::string& fileName);
    // operand as it is, or for "-" a file named fileName to deliver.
    static Result<StreamFile> Output(const std::string& operand, const std::string& fileName);

    StreamFile(StreamFile&& other) noexcept;
    StreamFile& operator=(StreamFile&&) = delete;
    StreamFile(const StreamFile&) = delete;
    ~StreamFile();

    const std::string& path() const { return path_; }
    bool standard() const { return !folder_.empty(); }
    // Copies an output written to the temporary file to standard output;
    // does nothing for a named file.
    Status deliver() const;

  private:
    StreamFile(std::string path, std::string folder)
        : path_(std::move(path)), folder_(std::move(folder)) {}
    static Result<std::string> MakeFolder();

    std::string path_;
    std::string folder_;  // the temporary folder, empty for a named file
};

// A command's end after writing out: out delivered to standard output when
// it is "-"; the exit status.
int Delivered(const StreamFile& out);

}  // namespace virelo::cli
