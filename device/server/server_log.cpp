#include "device/server/server_log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace vx310 {

void ServerLog(const char* format, ...) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fputs("VX310E: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace vx310
