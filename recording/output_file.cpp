#include "recording/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace virelo {
namespace {

// Names tried before giving up on a free temporary name.
constexpr int kNameAttempts = 100;

// "<folder>/.<name>.<pid>.<n>.<kind>" beside finalPath.
std::string NameBeside(const std::string& finalPath, int attempt, const char* kind) {
    size_t slash = finalPath.rfind('/');
    std::string folder = slash == std::string::npos ? "" : finalPath.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    return folder + "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) +
           "." + kind;
}

// Removes the temporary files of finalPath that a program of this user left
// when it ended without finishing them (a crash, a kill, a power loss): a
// "part" file whose process is gone. Those of a running program, of another
// user or of another shape are left alone.
void RemoveLeftovers(const std::string& finalPath) {
    const size_t slash = finalPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : finalPath.substr(0, slash + 1);
    const std::string prefix =
        "." + (slash == std::string::npos ? finalPath : finalPath.substr(slash + 1)) + ".";
    const std::string suffix = ".part";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= prefix.size() + suffix.size() ||
            name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        // "<pid>.<n>" between them.
        const std::string middle =
            name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        const size_t dot = middle.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == middle.size() ||
            middle.find_first_not_of("0123456789.") != std::string::npos ||
            middle.find('.', dot + 1) != std::string::npos || dot > 9)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(middle.substr(0, dot)));
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        const std::string path = (slash == std::string::npos ? "" : folder) + name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == ::geteuid())
            ::unlink(path.c_str());
    }
    ::closedir(dir);
}

// Gives from the name to, failing with EEXIST when to is taken (a dangling
// link included). A file system without an atomic no-replace rename falls
// back to a hard link, which fails on a taken name as well. 0 or the errno.
int RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

int Exchange(const std::string& a, const std::string& b) {
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
}

// The name of the kernel's file system under folder when it is one that
// shows the system's state (/proc, /sys, ...) and holds no files of users;
// empty otherwise, and when the folder cannot be looked at (creating the
// file then tells why).
std::string SystemFileSystemOf(const std::string& folder) {
    struct statfs info {};
    if (::statfs(folder.c_str(), &info) != 0)
        return {};
    switch (static_cast<unsigned long>(info.f_type)) {
        case PROC_SUPER_MAGIC:
            return "proc";
        case SYSFS_MAGIC:
            return "sysfs";
        case DEVPTS_SUPER_MAGIC:
            return "devpts";
        case DEBUGFS_MAGIC:
            return "debugfs";
        case TRACEFS_MAGIC:
            return "tracefs";
        case SECURITYFS_MAGIC:
            return "securityfs";
        case CGROUP_SUPER_MAGIC:
        case CGROUP2_SUPER_MAGIC:
            return "cgroup";
        case BPF_FS_MAGIC:
            return "bpf";
        case PSTOREFS_MAGIC:
            return "pstore";
        case EFIVARFS_MAGIC:
            return "efivarfs";
        case NSFS_MAGIC:
            return "nsfs";
        default:
            return {};
    }
}

bool Unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

}  // namespace

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

Status OutputFile::create(const std::string& finalPath) {
    discard();
    finalPath_ = finalPath;
    if (const std::string system = SystemFileSystemOf(FolderOf(finalPath)); !system.empty()) {
        return Status::Failure("Impossibile creare il file " + finalPath +
                                   ": la cartella è nel file system di sistema " + system +
                                   ", che non contiene file",
                               ENOTSUP);
    }
    RemoveLeftovers(finalPath);
    for (int attempt = 0;; ++attempt) {
        std::string name = NameBeside(finalPath, attempt, "part");
        int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = UniqueFd(fd);
            temporaryPath_ = std::move(name);
            return {};
        }
        if (errno != EEXIST || attempt >= kNameAttempts)
            return CreateFailure(finalPath, errno);
    }
}

Status OutputFile::publish(ReplacePolicy policy) {
    OutputFile* self = this;
    return PublishTogether(std::span<OutputFile* const>(&self, 1), policy);
}

Status OutputFile::PublishTogether(std::span<OutputFile* const> files, ReplacePolicy policy) {
    auto discardAll = [&] {
        for (OutputFile* file : files)
            file->discard();
    };
    for (OutputFile* file : files) {
        if (!file->fd_.valid() || file->temporaryPath_.empty() || file->published_) {
            discardAll();
            return Status::Failure("Nessun file in preparazione da salvare");
        }
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (Status status = files[i]->takeName(policy); !status.ok()) {
            for (size_t j = i; j-- > 0;)
                files[j]->giveNameBack();
            discardAll();
            return status;
        }
    }
    for (OutputFile* file : files)
        file->dropOldFile();
    return {};
}

Status OutputFile::takeName(ReplacePolicy policy) {
    backupPath_.clear();
    if (policy == ReplacePolicy::ReplaceExisting) {
        struct stat existing {};
        if (::lstat(finalPath_.c_str(), &existing) == 0) {
            if (S_ISDIR(existing.st_mode))
                return CreateFailure(finalPath_, EISDIR);
            // The old file (or link) takes the temporary name; the new one
            // is under the final name in one step.
            int error = Exchange(temporaryPath_, finalPath_);
            if (error == 0) {
                undo_ = Undo::SwapBack;
                return {};
            }
            if (!Unsupported(error))
                return CreateFailure(finalPath_, error);
            // No exchange here: keep the old file under a second name, so
            // that it can come back.
            undo_ = Undo::None;
            for (int attempt = 0; attempt <= kNameAttempts; ++attempt) {
                std::string backup = NameBeside(finalPath_, attempt, "old");
                if (::link(finalPath_.c_str(), backup.c_str()) == 0) {
                    backupPath_ = std::move(backup);
                    undo_ = Undo::RestoreBackup;
                    break;
                }
                if (errno != EEXIST)
                    break;
            }
            if (::rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0) {
                error = errno;
                if (!backupPath_.empty())
                    ::unlink(backupPath_.c_str());
                backupPath_.clear();
                return CreateFailure(finalPath_, error);
            }
            return {};
        }
        if (errno != ENOENT)
            return CreateFailure(finalPath_, errno);
    }
    if (int error = RenameNoReplace(temporaryPath_, finalPath_); error != 0) {
        if (error == EEXIST) {
            return Status::Failure("Il file " + finalPath_ + " esiste già: non è stato sostituito",
                                   EEXIST);
        }
        return CreateFailure(finalPath_, error);
    }
    undo_ = Undo::MoveBack;
    return {};
}

void OutputFile::giveNameBack() {
    switch (undo_) {
        case Undo::MoveBack:
            if (::rename(finalPath_.c_str(), temporaryPath_.c_str()) != 0 &&
                NameLeadsTo(finalPath_, fd_.get())) {
                ::unlink(finalPath_.c_str());
            }
            break;
        case Undo::SwapBack:
            Exchange(temporaryPath_, finalPath_);
            break;
        case Undo::RestoreBackup:
            ::rename(backupPath_.c_str(), finalPath_.c_str());
            backupPath_.clear();
            break;
        case Undo::None:
            break;
    }
    undo_ = Undo::None;
}

void OutputFile::dropOldFile() {
    if (undo_ == Undo::SwapBack)
        ::unlink(temporaryPath_.c_str());
    if (!backupPath_.empty())
        ::unlink(backupPath_.c_str());
    backupPath_.clear();
    temporaryPath_.clear();
    undo_ = Undo::None;
    published_ = true;
}

void OutputFile::discard() {
    fd_.reset();
    if (!published_ && !temporaryPath_.empty())
        ::unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
    backupPath_.clear();
    undo_ = Undo::None;
    published_ = false;
}

}  // namespace virelo
