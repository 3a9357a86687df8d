/*
 * Asks the file system about a path through stat, which follows symbolic links, so the answers
 * concern the file a link leads to.
 */
#include "annotations/file_identity.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "annotations/sqlite_error.h"

namespace virelo {

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileIdentity{info.st_dev, info.st_ino};
}

bool FileExists(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        return true;
    }
    // ENOTDIR means that a part of the path before the last is no folder, so nothing can exist
    // there.
    if (errno == ENOENT || errno == ENOTDIR) {
        return false;
    }
    throw SqliteError(SQLITE_CANTOPEN, std::strerror(errno));
}

}  // namespace virelo
