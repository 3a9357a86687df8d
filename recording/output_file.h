#pragma once

#include <span>
#include <string>

#include "common/status.h"
#include "recording/file_io.h"

namespace virelo {

// A file the program writes: created under a temporary name in the folder of
// its final name ("<folder>/.<name>.<pid>.<n>.part", made exclusively, never
// through a link), and given its final name only by publish(), once what
// must be in it from the start (a header) has been written. So a file that
// fails before publish() leaves nothing under its final name, and a planted
// link or a dangling one is never written through: publishing replaces the
// name itself, or (KeepExisting) fails when the name is taken.
//
// After publish() the descriptor stays open and the file is written on in
// place (a recording grows while the session runs). Dropping an OutputFile
// that was not published removes its temporary file.
class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile() { discard(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file beside finalPath, empty, for reading and
    // writing; the temporary files of finalPath that this user's programs
    // left when they died (their process gone) are removed first.
    Status create(const std::string& finalPath);

    // Gives the file its final name. KeepExisting fails with EEXIST when the
    // name is taken (by anything, a dangling link included); ReplaceExisting
    // replaces a file or a link of that name (never what a link points to)
    // and refuses a directory. On failure the temporary file is removed.
    Status publish(ReplacePolicy policy);

    // Publishes every file or none: when one cannot take its name, those
    // already published are put back as they were (a file they replaced
    // returns under its name) and every temporary file is removed.
    static Status PublishTogether(std::span<OutputFile* const> files, ReplacePolicy policy);

    // Closes the file and removes the temporary one; a published file is
    // left where it is.
    void discard();

    int fd() const { return fd_.get(); }
    bool isOpen() const { return fd_.valid(); }
    bool published() const { return published_; }
    const std::string& finalPath() const { return finalPath_; }
    const std::string& temporaryPath() const { return temporaryPath_; }

    // Hands the open descriptor over (after publish()).
    UniqueFd releaseFd() { return std::move(fd_); }

  private:
    // How a name taken by publishing is given back.
    enum class Undo {
        MoveBack,       // the final name was free: rename it back to the temporary one
        SwapBack,       // exchanged with the old file, which now has the temporary name
        RestoreBackup,  // the old file was kept under backupPath_
        None,           // the old file is gone (no other way on this file system)
    };

    Status takeName(ReplacePolicy policy);
    void giveNameBack();
    void dropOldFile();

    std::string finalPath_;
    std::string temporaryPath_;
    std::string backupPath_;
    UniqueFd fd_;
    Undo undo_ = Undo::None;
    bool published_ = false;
};

// The folder part of path ("." when it has none, "/" for the root).
std::string FolderOf(const std::string& path);

}  // namespace virelo
