#pragma once

#include <cstdint>
#include <string>

namespace virelo {

// A local date and time of day, as the wall clock shows it.
struct LocalDateTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const LocalDateTime&) const = default;
};

// Where time comes from: a monotonic millisecond count for pacing and elapsed
// time, and the local wall clock for the texts written into files and labels.
// The program uses SteadyClock; tests use a fake that they move by hand.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual int64_t nowMs() const = 0;
    virtual LocalDateTime localNow() const = 0;
};

class SteadyClock final : public Clock {
  public:
    int64_t nowMs() const override;
    LocalDateTime localNow() const override;
};

// time moved on by ms milliseconds (ms may be negative), on the calendar as
// it is: a recording's own clock, which runs from its start without looking
// at changes of the zone's offset.
LocalDateTime AddMilliseconds(const LocalDateTime& time, int64_t ms);

// Seconds from 1 January 1970 00:00 to time on the calendar as it is (no
// zone, no change of offset), and back: the recordings' own time line.
int64_t CalendarSeconds(const LocalDateTime& time);
LocalDateTime FromCalendarSeconds(int64_t seconds);

// origin moved on by offsetMs milliseconds, as ISO 8601 with milliseconds:
// "2006-12-25T14:30:15.250".
std::string IsoTimeText(const LocalDateTime& origin, int64_t offsetMs);

// A span of time as "hh:mm:ss" (hours beyond 99 keep their digits).
std::string ElapsedText(int64_t ms);

}  // namespace virelo
