/*
 * Lets commands that need a real file work with "-". Input and Output pass a named file through
 * untouched; for "-" they make a temporary folder, which the object owns and its destructor
 * removes. A command writes to path(), and Delivered then copies the result out and gives the exit
 * status, while the object is still alive.
 */
#include "cli/stream_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "cli/arguments.h"
#include "cli/command.h"

namespace virelo::cli {

Result<std::string> StreamFile::MakeFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/virelo-cli-XXXXXX";
    // mkdtemp replaces the six X's in place, so on success pattern holds the folder's real name.
    if (mkdtemp(pattern.data()) == nullptr) {
        return Status::Failure("impossibile creare una cartella temporanea in " +
                                   pattern.substr(0, pattern.rfind('/')) + ": " +
                                   std::strerror(errno),
                               errno);
    }
    return pattern;
}

Result<StreamFile> StreamFile::Input(const std::string& operand, const std::string& fileName) {
    // The same private file an output would get, filled from standard input.
    Result<StreamFile> made = Output(operand, fileName);
    // A failure and a named file both go back as they are; standard input is read only for "-".
    if (!made || !made.value().standard())
        return made;
    StreamFile& file = made.value();
    std::ofstream copy(file.path_, std::ios::binary);
    copy << std::cin.rdbuf();
    // Closing writes out what is still buffered, so a full disk shows in the check that follows.
    copy.close();
    if (std::cin.bad() || !copy)
        return Status::Failure("impossibile leggere lo standard input");
    return made;
}

Result<StreamFile> StreamFile::Output(const std::string& operand, const std::string& fileName) {
    if (!IsStandardStream(operand))
        return StreamFile(operand, {});
    Result<std::string> folder = MakeFolder();
    if (!folder)
        return folder.status();
    return StreamFile(folder.value() + "/" + fileName, folder.value());
}

StreamFile::StreamFile(StreamFile&& other) noexcept
    : path_(std::move(other.path_)), folder_(std::move(other.folder_)) {
    // A moved-from string may keep its text; cleared, it stops other's destructor from removing
    // the folder this object now owns.
    other.folder_.clear();
}

StreamFile::~StreamFile() {
    if (folder_.empty())
        return;
    // The overload with an error code reports a failed removal here instead of throwing out of a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

Status StreamFile::deliver() const {
    if (!standard())
        return Status();
    // The file is opened afresh, so its writer must have closed or flushed it before this call.
    std::ifstream written(path_, std::ios::binary);
    if (!written)
        return Status::Failure("impossibile rileggere " + path_);
    std::cout << written.rdbuf();
    std::cout.flush();
    if (!std::cout)
        return Status::Failure("impossibile scrivere sullo standard output");
    return Status();
}

int Delivered(const StreamFile& out) {
    if (Status delivered = out.deliver(); !delivered.ok())
        return Fail(delivered.message());
    return kDone;
}

}  // namespace virelo::cli
