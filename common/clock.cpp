/*
 * Reads the system's clocks and does calendar arithmetic on local times without a zone. Moving a
 * time goes through one number: the fields become seconds, the shift is added, and the seconds
 * become fields again. IsoTimeText builds on that path and adds the milliseconds, which
 * LocalDateTime cannot hold.
 */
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
    // Rounds down below zero too, where plain division would round towards zero: -250 ms gives
    // -(1249 / 1000) = -1 second.
    const int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    return FromCalendarSeconds(CalendarSeconds(time) + seconds);
}

int64_t CalendarSeconds(const LocalDateTime& time) {
    std::tm parts{};
    parts.tm_year = time.year - 1900;
    parts.tm_mon = time.month - 1;
    parts.tm_mday = time.day;
    parts.tm_hour = time.hour;
    parts.tm_min = time.minute;
    parts.tm_sec = time.second;
    // timegm takes the fields as UTC, so the machine's zone plays no part; mktime would apply it.
    return static_cast<int64_t>(::timegm(&parts));
}

LocalDateTime FromCalendarSeconds(int64_t seconds) {
    const std::time_t moment = static_cast<std::time_t>(seconds);
    std::tm out{};
    gmtime_r(&moment, &out);
    return LocalDateTime{out.tm_year + 1900, out.tm_mon + 1, out.tm_mday,
                         out.tm_hour,        out.tm_min,     out.tm_sec};
}

std::string IsoTimeText(const LocalDateTime& origin, int64_t offsetMs) {
    const LocalDateTime time = AddMilliseconds(origin, offsetMs);
    // What the rounding down left over, 0..999: for -250 it is 750, and one second back plus 750
    // ms is -250 ms.
    const int64_t millisecond = ((offsetMs % 1000) + 1000) % 1000;
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second, static_cast<int>(millisecond));
    return text;
}

std::string ElapsedText(int64_t ms) {
    // A negative span shows as 00:00:00.
    long long seconds = ms > 0 ? ms / 1000 : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

}  // namespace virelo
