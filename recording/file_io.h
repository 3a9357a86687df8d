#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/file_reading.h"
#include "common/status.h"
#include "common/unique_fd.h"

namespace virelo {

// What to do when a file the program writes already has its name.
enum class ReplacePolicy {
    KeepExisting,     // fail (EEXIST) and leave the existing file as it is
    ReplaceExisting,  // replace it: the user has been asked
};

// Creates a new file for reading and writing. A name that is taken, also by
// a symbolic link (dangling or not), fails with EEXIST: no link is followed
// and nothing that exists is touched.
Status CreateNew(const std::string& path, UniqueFd& fd);

// Writes all size bytes at offset, retrying short writes and interruptions.
Status WriteAllAt(int fd, const void* data, size_t size, int64_t offset, const std::string& path);

// Reads size bytes at offset. Reading fewer (the file ends sooner) is a
// failure.
Status ReadAllAt(int fd, void* data, size_t size, int64_t offset, const std::string& path);

// The size of the open file in bytes, or -1 when it cannot be known.
int64_t FileSize(int fd);

// Cuts the open file back to size bytes; returns 0 or the errno.
int TruncateTo(int fd, int64_t size);

// Whether the name path still leads to the open file fd (the same file,
// not a link to it): a file is removed by name only when this holds.
bool NameLeadsTo(const std::string& path, int fd);

// Failure messages that name the file concerned (OpenFailure beside
// OpenForReading).
Status CreateFailure(const std::string& path, int errorNumber);
Status WriteFailure(const std::string& path, int errorNumber);
Status ReadFailure(const std::string& path, int errorNumber);

}  // namespace virelo
