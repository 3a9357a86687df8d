#include "recording/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace virelo {

static_assert(sizeof(off_t) == 8, "recordings beyond 2 GiB need 64-bit file offsets");

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        reset();
        fd_ = other.release();
    }
    return *this;
}

int UniqueFd::release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

int UniqueFd::reset() {
    if (fd_ < 0)
        return 0;
    int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
}

Status OpenForReading(const std::string& path, UniqueFd& fd) {
    int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (raw < 0)
        return OpenFailure(path, errno);
    fd = UniqueFd(raw);
    return {};
}

Status CreateOrReplace(const std::string& path, UniqueFd& fd) {
    int raw = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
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
        if (written == 0)
            return WriteFailure(path, ENOSPC);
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

int64_t FileSize(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return -1;
    return static_cast<int64_t>(info.st_size);
}

std::string SystemErrorText(int errorNumber) {
    switch (errorNumber) {
        case ENOENT:
            return "il file o la cartella non esiste";
        case EACCES:
        case EPERM:
            return "permesso negato";
        case ENOSPC:
            return "spazio su disco esaurito";
        case EDQUOT:
            return "quota del disco superata";
        case EROFS:
            return "il disco è di sola lettura";
        case EISDIR:
            return "il percorso indica una cartella";
        case ENOTDIR:
            return "una parte del percorso non è una cartella";
        case ENAMETOOLONG:
            return "nome del file troppo lungo";
        case EFBIG:
            return "file troppo grande";
        case EIO:
            return "errore di input/output del disco";
        case EMFILE:
        case ENFILE:
            return "troppi file aperti";
        default:
            return std::string(std::strerror(errorNumber)) + " (errore " +
                   std::to_string(errorNumber) + ")";
    }
}

Status OpenFailure(const std::string& path, int errorNumber) {
    return Status::Failure(
        "Impossibile aprire il file " + path + ": " + SystemErrorText(errorNumber), errorNumber);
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
