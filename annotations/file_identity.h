#pragma once

#include <sys/types.h>
#include <optional>
#include <string>

namespace virelo {

// Which file a path names right now (device and inode), to notice a file
// deleted or replaced behind an open connection.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    bool operator==(const FileIdentity&) const = default;
};

// Empty when nothing exists at the path.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// Whether anything exists at the path. Throws SqliteError (SQLITE_CANTOPEN)
// when that cannot be told (a folder that may not be searched), so that a
// file that is there is never taken for a missing one.
bool FileExists(const std::string& path);

}  // namespace virelo
