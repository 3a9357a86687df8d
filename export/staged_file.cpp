#include "export/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace virelo {
namespace {

// Bytes collected before they go to the file.
constexpr size_t kBufferSize = 1 << 20;

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// "<folder>/.<name>.<pid>.<n>.part" beside finalPath.
std::string TemporaryName(const std::string& finalPath, int attempt) {
    size_t slash = finalPath.rfind('/');
    std::string folder = slash == std::string::npos ? "" : finalPath.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    return folder + "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) +
           ".part";
}

Status ExistsFailure(const std::string& path) {
    return Status::Failure("Il file " + path + " esiste già: non è stato sostituito", EEXIST);
}

// Gives from the name to, failing with EEXIST when to exists. A file system
// without an atomic no-replace rename falls back to a hard link.
int RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

// Makes a rename in the folder durable. A failure here loses nothing that
// is not already in the file; it is not reported.
void SyncFolder(const std::string& path) {
    int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

Status StagedFile::create(const std::string& finalPath) {
    abandon();
    committed_ = false;
    finalPath_ = finalPath;
    for (int attempt = 0;; ++attempt) {
        std::string name = TemporaryName(finalPath, attempt);
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = UniqueFd(fd);
            temporaryPath_ = name;
            break;
        }
        if (errno != EEXIST || attempt >= 100)
            return CreateFailure(finalPath, errno);
    }
    buffer_.reserve(kBufferSize);
    return {};
}

Status StagedFile::append(std::string_view bytes) {
    if (!fd_.valid())
        return Status::Failure("Nessun file di esportazione aperto");
    buffer_.append(bytes);
    if (buffer_.size() >= kBufferSize)
        return flush();
    return {};
}

Status StagedFile::flush() {
    Status status = WriteAllAt(fd_.get(), buffer_.data(), buffer_.size(), written_, finalPath_);
    if (!status.ok())
        return fail(status);
    written_ += static_cast<int64_t>(buffer_.size());
    buffer_.clear();
    return {};
}

Status StagedFile::commit(ReplacePolicy policy) {
    if (!fd_.valid())
        return Status::Failure("Nessun file di esportazione aperto");
    if (Status status = flush(); !status.ok())
        return status;
    if (::fsync(fd_.get()) != 0)
        return fail(WriteFailure(finalPath_, errno));
    if (int error = fd_.reset(); error != 0)
        return fail(WriteFailure(finalPath_, error));
    if (policy == ReplacePolicy::KeepExisting) {
        if (int error = RenameNoReplace(temporaryPath_, finalPath_); error != 0) {
            return fail(error == EEXIST ? ExistsFailure(finalPath_)
                                        : CreateFailure(finalPath_, error));
        }
    } else if (std::rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0) {
        return fail(CreateFailure(finalPath_, errno));
    }
    temporaryPath_.clear();
    committed_ = true;
    SyncFolder(finalPath_);
    return {};
}

void StagedFile::uncommit() {
    if (committed_)
        ::unlink(finalPath_.c_str());
    committed_ = false;
}

Status StagedFile::fail(Status status) {
    abandon();
    return status;
}

void StagedFile::abandon() {
    fd_.reset();
    if (!temporaryPath_.empty())
        ::unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
    buffer_.clear();
    buffer_.shrink_to_fit();
    written_ = 0;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace virelo
