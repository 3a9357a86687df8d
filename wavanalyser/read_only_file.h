#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/unique_fd.h"

namespace virelo {

// A file opened read-only through a descriptor of its own, closed when the
// object goes. The analyser opens a WAV file only for as long as it reads
// it, and never shares a handle with the rest of the program. It opens as
// every reader of the program does: a folder, a named pipe or a device is
// refused at once.
class ReadOnlyFile {
  public:
    // Opens the file; on failure returns false and error() says why (in
    // English, as the analyser speaks).
    bool open(const std::string& path);
    void close() { fd_.reset(); }
    bool isOpen() const { return fd_.valid(); }

    // The file's length in bytes now (it may grow while a recording writes
    // it), or -1 when it cannot be known.
    int64_t size() const;

    // Reads up to n bytes at offset, retrying interruptions and short reads
    // until the file ends. Returns the bytes read (fewer at the end of the
    // file), or -1 on a read error (error() says why).
    int64_t readAt(int64_t offset, void* data, size_t n);

    const std::string& error() const { return error_; }

  private:
    UniqueFd fd_;
    std::string error_;
};

}  // namespace virelo
