/*
 * Collects output in memory, writes it to a temporary file in large pieces and gives that file its
 * final name at commit. create() comes first, then append() as often as needed, then commit() or
 * CommitTogether(). What has been appended so far is the written_ bytes in the file plus those in
 * buffer_; a failed write or sync abandons the whole file.
 */
#include "export/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace virelo {
namespace {

// Bytes collected before they go to the file.
constexpr size_t kBufferSize = 1 << 20;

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
    finalPath_ = finalPath;
    if (Status status = file_.create(finalPath); !status.ok())
        return status;
    buffer_.reserve(kBufferSize);
    return {};
}

Status StagedFile::append(std::string_view bytes) {
    if (!file_.isOpen() || file_.published())
        return Status::Failure("Nessun file di esportazione aperto");
    buffer_.append(bytes);
    if (buffer_.size() >= kBufferSize)
        return flush();
    return {};
}

Status StagedFile::flush() {
    Status status = WriteAllAt(file_.fd(), buffer_.data(), buffer_.size(), written_, finalPath_);
    if (!status.ok())
        return fail(status);
    written_ += static_cast<int64_t>(buffer_.size());
    buffer_.clear();
    return {};
}

Status StagedFile::prepareCommit() {
    if (!file_.isOpen() || file_.published())
        return Status::Failure("Nessun file di esportazione aperto");
    if (Status status = flush(); !status.ok())
        return status;
    // The data must be on the disk before the rename: otherwise a crash could leave the final name
    // on a file with missing content.
    if (::fsync(file_.fd()) != 0)
        return fail(WriteFailure(finalPath_, errno));
    return {};
}

Status StagedFile::commit(ReplacePolicy policy) {
    return CommitTogether({this}, policy);
}

Status StagedFile::CommitTogether(std::initializer_list<StagedFile*> files, ReplacePolicy policy) {
    for (StagedFile* file : files) {
        // No name is taken until every file is fully written and synced, so a full disk met here
        // costs only the temporary files.
        if (Status status = file->prepareCommit(); !status.ok()) {
            for (StagedFile* other : files)
                other->abandon();
            return status;
        }
    }
    std::vector<OutputFile*> outputs;
    for (StagedFile* file : files)
        outputs.push_back(&file->file_);
    Status status = OutputFile::PublishTogether(outputs, policy);
    if (status.ok()) {
        for (StagedFile* file : files) {
            // Closed only now: until every name was taken, each could still
            // go back.
            const int closeError = file->file_.releaseFd().reset();
            SyncFolder(file->finalPath_);
            // The files already have their names by now, so a close error is only reported, the
            // first one winning, and the remaining files are still closed and synced.
            if (closeError != 0 && status.ok())
                status = WriteFailure(file->finalPath_, closeError);
        }
    }
    for (StagedFile* file : files) {
        file->buffer_.clear();
        file->buffer_.shrink_to_fit();
        file->written_ = 0;
    }
    return status;
}

Status StagedFile::fail(Status status) {
    abandon();
    return status;
}

// A published file is left in place; only one still under its temporary name is discarded.
void StagedFile::abandon() {
    if (!file_.published())
        file_.discard();
    buffer_.clear();
    buffer_.shrink_to_fit();
    written_ = 0;
}

// Compares device and inode. stat follows links, so a link and its target, or two hard links,
// count as the same file; a path that does not exist gives false.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace virelo
