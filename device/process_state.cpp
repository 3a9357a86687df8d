/*
 * Sends signal 0 to learn whether the pid exists, then reads its state letter from /proc, because
 * a zombie still answers the signal.
 */
#include "device/process_state.h"

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vx310 {

bool ProcessGone(pid_t pid) {
    if (kill(pid, 0) != 0)
        return errno == ESRCH;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    std::FILE* stat = std::fopen(path, "r");
    if (stat == nullptr)
        return false;
    char line[512];
    const size_t n = std::fread(line, 1, sizeof line - 1, stat);
    std::fclose(stat);
    // fread adds no terminator; the byte kept free above holds it, even when n is 0.
    line[n] = '\0';
    // "pid (name) state ...": the state follows the last ')'.
    const char* end = std::strrchr(line, ')');
    return end != nullptr && end[1] == ' ' && (end[2] == 'Z' || end[2] == 'X');
}

}  // namespace vx310
