/*
 * Wraps the POSIX file calls so that callers get either the whole transfer or a failure naming the
 * file. Reads and writes take an explicit offset and leave the descriptor's file position alone,
 * so callers keep track of where data goes. The failure builders at the end put the errno into
 * both the message and the status.
 */
#include "recording/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace virelo {

static_assert(sizeof(off_t) == 8, "recordings beyond 2 GiB need 64-bit file offsets");

Status CreateNew(const std::string& path, UniqueFd& fd) {
    // O_EXCL makes the test for a taken name and the creation one step, so no other process can
    // slip a file in between. fd is assigned only on success.
    int raw = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (raw < 0)
        return CreateFailure(path, errno);
    fd = UniqueFd(raw);
    return {};
}

Status WriteAllAt(int fd, const void* data, size_t size, int64_t offset, const std::string& path) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        ssize_t written = ::pwrite(fd, bytes, size, static_cast<off_t>(offset));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return WriteFailure(path, errno);
        }
        // Without this exit, a write that makes no progress would loop forever; it is reported as
        // a full disk.
        if (written == 0)
            return WriteFailure(path, ENOSPC);
        // Pointer, remainder and offset move together: if 200 of 512 bytes at offset 44 are
        // written, the next try writes 312 at 244.
        bytes += written;
        size -= static_cast<size_t>(written);
        offset += written;
    }
    return {};
}

Status ReadAllAt(int fd, void* data, size_t size, int64_t offset, const std::string& path) {
    auto* bytes = static_cast<uint8_t*>(data);
    while (size > 0) {
        ssize_t got = ::pread(fd, bytes, size, static_cast<off_t>(offset));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return ReadFailure(path, errno);
        }
        // A read of 0 bytes means the end of the file, which has no errno, hence the message of
        // its own.
        if (got == 0) {
            return Status::Failure("Errore di lettura nel file " + path +
                                   ": il file è più corto del previsto");
        }
        bytes += got;
        size -= static_cast<size_t>(got);
        offset += got;
    }
    return {};
}

// After -1, errno still holds the cause for the caller to report.
int64_t FileSize(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return -1;
    return static_cast<int64_t>(info.st_size);
}

int TruncateTo(int fd, int64_t size) {
    while (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

// Device and inode together identify a file. lstat looks at a link itself, so a link to the open
// file does not match; a name that is gone gives false.
bool NameLeadsTo(const std::string& path, int fd) {
    struct stat named {};
    struct stat open {};
    return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

Status CreateFailure(const std::string& path, int errorNumber) {
    return Status::Failure(
        "Impossibile creare il file " + path + ": " + SystemErrorText(errorNumber), errorNumber);
}

Status WriteFailure(const std::string& path, int errorNumber) {
    return Status::Failure(
        "Errore di scrittura nel file " + path + ": " + SystemErrorText(errorNumber), errorNumber);
}

Status ReadFailure(const std::string& path, int errorNumber) {
    return Status::Failure(
        "Errore di lettura nel file " + path + ": " + SystemErrorText(errorNumber), errorNumber);
}

}  // namespace virelo
