#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "common/status.h"
#include "recording/recording_gap.h"

namespace virelo {

// A recording split as it runs: a series of files, each a whole recording
// with its own header, named by the series and the file's start,
// "serra-a_2026-12-15_0000.txt" (hours and minutes; with seconds when the
// split period is not whole minutes). The files of a series joined end to
// end hold the ticks of one run.
//
// The series switches to a new file at the first record boundary in a new
// split slot: slots are the multiples of the period counted on the local
// calendar from 1 January 1970, so periods that divide a day (an hour, six
// hours, 90 s) fall on the day's own boundaries, and a recorder started
// again keeps the boundaries it had.
class RecordingSeries {
  public:
    // The series named by path ("folder/serra-a" or "folder/serra-a.txt"),
    // split every periodSeconds. Fails for a name its files' names could
    // not hold.
    static Result<RecordingSeries> Named(std::string_view path, int64_t periodSeconds);

    // The name the series' file starting at start is given: the plain name,
    // or when it is taken (a recorder started again within the minute) the
    // name with seconds, then "-2", "-3"... A name is free when neither it
    // nor one of its WAV files exists.
    Result<std::string> freeFileFor(const LocalDateTime& start) const;
    // The plain name of the file starting at start.
    std::string fileFor(const LocalDateTime& start, bool withSeconds) const;

    // The series' files that exist, in the order of their starts.
    std::vector<std::string> existingFiles() const;

    // The split slot that time lies in.
    int64_t slotOf(const LocalDateTime& time) const;

    int64_t periodSeconds() const { return periodSeconds_; }
    // The folder and name without extension: "folder/serra-a".
    const std::string& base() const { return base_; }

  private:
    RecordingSeries(std::string base, int64_t periodSeconds)
        : base_(std::move(base)), periodSeconds_(periodSeconds) {}

    std::string base_;
    int64_t periodSeconds_ = 0;
};

// A split period as the user writes it: "hour", "day", or a number of
// seconds, minutes or hours ("90s", "10m", "6h"), from one second to a
// week. Nothing for any other text.
std::optional<int64_t> ParseSplitPeriod(std::string_view text);

// Whether path names a file of some series: "NAME_YYYY-MM-DD_HHMM.txt", with
// seconds and a number where names were taken.
bool IsSeriesFileName(std::string_view path);

// The series a file belongs to ("folder/serra-a"), when its name is one of
// a series' files.
std::optional<std::string> SeriesBaseOf(std::string_view path);

// The file of path's series that follows it; nothing for the last file or
// a file of no series.
std::optional<std::string> NextFileOfSeries(const std::string& path);

// The time of the last sample a recording holds: the stamp of its tail, else
// of its last whole record; its start when it holds no sample. Fails when
// the file is no recording.
Result<LocalDateTime> LastSampleTime(const std::string& path);

// The ticks between a series' last sample and the first tick of the run
// that continues it (a recorder started again after a crash or a power
// loss), at samplesPerSecond: a gap before the new file's first sample;
// nothing when no tick is missing. The times are whole seconds, so the
// count is good to a second's samples.
std::optional<RecordingGap> OutageGap(const LocalDateTime& lastSample,
                                      const LocalDateTime& firstTick, double samplesPerSecond);

// Seconds from a to b on the calendar (negative when b is earlier).
int64_t SecondsBetween(const LocalDateTime& a, const LocalDateTime& b);

}  // namespace virelo
