#include "common/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace virelo {

int64_t SteadyClock::nowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

LocalDateTime SteadyClock::localNow() const {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return LocalDateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                         parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

LocalDateTime AddMilliseconds(const LocalDateTime& time, int64_t ms) {
    std::tm parts{};
    parts.tm_year = time.year - 1900;
    parts.tm_mon = time.month - 1;
    parts.tm_mday = time.day;
    parts.tm_hour = time.hour;
    parts.tm_min = time.minute;
    parts.tm_sec = time.second;
    int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    std::time_t moved = ::timegm(&parts) + static_cast<std::time_t>(seconds);
    std::tm out{};
    gmtime_r(&moved, &out);
    return LocalDateTime{out.tm_year + 1900, out.tm_mon + 1, out.tm_mday,
                         out.tm_hour,        out.tm_min,     out.tm_sec};
}

std::string ElapsedText(int64_t ms) {
    long long seconds = ms > 0 ? ms / 1000 : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

}  // namespace virelo
