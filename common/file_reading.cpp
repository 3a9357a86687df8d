#include "common/file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace virelo {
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

Result<UniqueFd> OpenForReading(const std::string& path) {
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
    return opened;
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

}  // namespace virelo
