/*
 * Writes printf-style lines to standard error for the server. Both entry points hand their
 * argument list to one writer; the quieter one first asks the environment whether routine lines
 * are wanted.
 */
#include "device/server/server_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace vx310 {

namespace {

void WriteLine(const char* format, va_list args) {
    // One line takes four writes; holding the mutex across them keeps lines from several threads
    // apart.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fputs("VX310E: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

bool NotesWritten() {
    const char* verbose = std::getenv("VX310E_VERBOSE");
    // An empty value or exactly "0" counts as unset and leaves the decision to the owner variable.
    if (verbose != nullptr && *verbose != '\0' && std::strcmp(verbose, "0") != 0)
        return true;
    return std::getenv("VX310E_OWNER_PID") == nullptr;
}

}  // namespace

void ServerLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteLine(format, args);
    va_end(args);
}

void ServerNote(const char* format, ...) {
    if (!NotesWritten())
        return;
    va_list args;
    va_start(args, format);
    WriteLine(format, args);
    va_end(args);
}

}  // namespace vx310
