/*
 * Compares the file behind an open descriptor with whatever its path leads to now, and words a
 * message when the two differ. The cases are told apart in order: no name left at all, still the
 * same file, then moved, where /proc is asked for the new place.
 */
#include "recording/file_whereabouts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace virelo {
namespace {

// Where the open file now is, as the kernel names it; empty when unknown.
std::string CurrentPathOf(int fd) {
    std::vector<char> target(4096);
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), target.data(), target.size() - 1);
    // readlink writes no terminating zero, so n alone marks the end of the text.
    return n > 0 ? std::string(target.data(), static_cast<size_t>(n)) : std::string();
}

}  // namespace

std::optional<std::string> MovedAwayText(int fd, const std::string& path) {
    struct stat open {};
    if (fstat(fd, &open) != 0)
        return std::nullopt;
    if (open.st_nlink == 0) {
        return "Il file " + path +
               " è stato cancellato mentre veniva scritto: i dati scritti in esso sono persi";
    }
    struct stat named {};
    // An inode number is unique only within one device, so both must match. stat follows links: a
    // path that is a link to the open file still counts as leading there.
    const bool nameLeadsThere = stat(path.c_str(), &named) == 0 && named.st_dev == open.st_dev &&
                                named.st_ino == open.st_ino;
    if (nameLeadsThere)
        return std::nullopt;
    const std::string now = CurrentPathOf(fd);
    std::string text = "Il file " + path + " è stato spostato mentre veniva scritto";
    text += now.empty() ? ": i suoi dati sono nel file spostato" : ": i suoi dati sono in " + now;
    // The path is known by now not to lead to the open file, so anything found there is another
    // file.
    if (access(path.c_str(), F_OK) == 0)
        text += " (" + path + " è ora un altro file)";
    return text;
}

}  // namespace virelo
