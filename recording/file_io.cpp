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

namespace {

// Why a file that is not a regular file cannot be read as one, as the
// errno that best names it.
int NotRegularError(mode_t mode) {
    if (S_ISDIR(mode))
        return EISDIR;
    if (S_ISFIFO(mode) || S_ISSOCK(mode))
        return ESPIPE;
    return ENODEV;
}

}  // namespace

Status OpenForReading(const std::string& path, UniqueFd& fd) {
    // Looked at before it is opened: opening a named pipe would wait for a
    // writer, and opening some devices does something.
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0)
        return OpenFailure(path, errno);
    if (!S_ISREG(named.st_mode))
        return OpenFailure(path, NotRegularError(named.st_mode));
    // Non-blocking, should the name have been swapped for a pipe meanwhile;
    // what was opened is checked again.
    int raw = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (raw < 0)
        return OpenFailure(path, errno);
    UniqueFd opened(raw);
    struct stat info {};
    if (::fstat(raw, &info) != 0)
        return OpenFailure(path, errno);
    if (!S_ISREG(info.st_mode))
        return OpenFailure(path, NotRegularError(info.st_mode));
    if (int flags = ::fcntl(raw, F_GETFL); flags >= 0)
        ::fcntl(raw, F_SETFL, flags & ~O_NONBLOCK);
    fd = std::move(opened);
    return {};
}

Status CreateNew(const std::string& path, UniqueFd& fd) {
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

int TruncateTo(int fd, int64_t size) {
    while (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

bool NameLeadsTo(const std::string& path, int fd) {
    struct stat named {};
    struct stat open {};
    return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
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
        case ESPIPE:
            return "il percorso indica una pipe o un socket, non un file";
        case ENODEV:
            return "il percorso indica un dispositivo, non un file";
        case EEXIST:
            return "il file esiste già";
        case ELOOP:
            return "il percorso è un collegamento simbolico";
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
