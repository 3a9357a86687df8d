#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/status.h"
#include "common/unique_fd.h"

namespace virelo {

// A file opened read-only through a descriptor of its own, closed when the
// object goes. The analyser opens a WAV file only for as long as it reads
// it, and never shares a handle with the rest of the program. It opens as
// every reader of the program does: a folder, a named pipe or a device is
// refused at once.
class ReadOnlyFile {
  public:
    // Opens the file; a failure says why (in English, as the analyser
    // speaks).
    Status open(const std::string& path);
    void close() { fd_.reset(); }
    bool isOpen() const { return fd_.valid(); }

    // The file's length in bytes now (it may grow while a recording writes
    // it), or -1 when it cannot be known.
    int64_t size() const;

    // Reads up to n bytes at offset, retrying interruptions and short reads
    // until the file ends. Returns the bytes read (fewer at the end of the
    // file), or the read error.
    Result<int64_t> readAt(int64_t offset, void* data, size_t n);

  private:
    UniqueFd fd_;
};

}  // namespace virelo
