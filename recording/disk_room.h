#pragma once

#include <cstdint>
#include <string>

#include "common/status.h"

namespace virelo {

// How long the room left on a recording's file system lasts at the rate the
// recording grows, and what the recorder does about it: below an hour it
// warns; below its margin it finishes the record being filled, closes the
// files whole and stops.
enum class DiskVerdict { Enough, RunningLow, Stop };

struct DiskOutlook {
    DiskVerdict verdict = DiskVerdict::Enough;
    int64_t secondsLeft = 0;
};

constexpr int64_t kDiskWarningSeconds = 3600;
// The margin a recording stops at unless the user sets another.
constexpr int64_t kDefaultDiskMarginSeconds = 600;

// The bytes a recording (and its four WAV files, when written) grows by in
// a second at samplesPerSecond.
double RecordingBytesPerSecond(double samplesPerSecond, bool withWav);

// The outlook for freeBytes left at bytesPerSecond, with the margin the
// recorder stops at.
DiskOutlook JudgeDiskRoom(int64_t freeBytes, double bytesPerSecond, int64_t marginSeconds);

// The bytes an unprivileged user may still write on the file system that
// holds folder.
Result<int64_t> FreeBytesAt(const std::string& folder);

// "2 h 05 min", "9 min", "40 s": a time left, for the user.
std::string TimeLeftText(int64_t seconds);

}  // namespace virelo
