/*
 * Opens a file for reading and reads at given offsets with pread, which leaves the descriptor's
 * own position alone, so one read does not depend on where another ended.
 */
#include "wavanalyser/read_only_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/file_reading.h"

namespace virelo {
namespace {

std::string ReasonText(int errorNumber) {
    switch (errorNumber) {
        case EISDIR:
            return "It is a folder, not a file.";
        case ESPIPE:
            return "It is a pipe or a socket, not a file.";
        case ENODEV:
            return "It is a device, not a file.";
        default:
            return std::strerror(errorNumber);
    }
}

}  // namespace

Status ReadOnlyFile::open(const std::string& path) {
    // The old file goes first, so after a failed open isOpen is false.
    close();
    Result<UniqueFd> opened = OpenForReading(path);
    if (!opened.ok()) {
        const int error = opened.status().systemError();
        return Status::Failure(ReasonText(error), error);
    }
    fd_ = std::move(opened.value());
    return {};
}

int64_t ReadOnlyFile::size() const {
    struct stat info {};
    if (!fd_.valid() || ::fstat(fd_.get(), &info) != 0)
        return -1;
    return static_cast<int64_t>(info.st_size);
}

Result<int64_t> ReadOnlyFile::readAt(int64_t offset, void* data, size_t n) {
    auto* out = static_cast<char*>(data);
    size_t done = 0;
    while (done < n) {
        ssize_t got = ::pread(fd_.get(), out + done, n - done,
                              static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // An error drops the count of bytes already read; the caller gets the error alone.
            return Status::Failure(std::strerror(errno), errno);
        }
        // End of file, not an error: 10 bytes asked at offset 95 of a 100-byte file bring 5, then
        // 0 here, and 5 is returned.
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return static_cast<int64_t>(done);
}

}  // namespace virelo
