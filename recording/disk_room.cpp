/*
 * Turns free space and a growth rate into a time left and a verdict. JudgeDiskRoom() combines the
 * figures that RecordingBytesPerSecond() and FreeBytesAt() supply, and TimeLeftText() words the
 * seconds for the user.
 */
#include "recording/disk_room.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "recording/recording_record.h"

namespace virelo {

double RecordingBytesPerSecond(double samplesPerSecond, bool withWav) {
    // A data record of 4104 bytes per 512 samples; a WAV file one byte per
    // sample of its channel.
    double bytes = samplesPerSecond * kRecordSize / kBlockLength;
    // At 512 samples per second the recording grows by 4104 bytes a second; the WAV files add
    // 2048, making 6152.
    if (withWav)
        bytes += samplesPerSecond * kChannelCount;
    return bytes;
}

DiskOutlook JudgeDiskRoom(int64_t freeBytes, double bytesPerSecond, int64_t marginSeconds) {
    DiskOutlook outlook;
    const double seconds =
        bytesPerSecond > 0 ? static_cast<double>(std::max<int64_t>(freeBytes, 0)) / bytesPerSecond
                           : std::numeric_limits<double>::infinity();
    // Converting a double beyond the int64_t range is undefined, so huge values, and the infinity
    // of a zero rate, are capped first.
    outlook.secondsLeft = seconds >= static_cast<double>(std::numeric_limits<int64_t>::max())
                              ? std::numeric_limits<int64_t>::max()
                              : static_cast<int64_t>(std::floor(seconds));
    // The margin is tested first and wins over the warning. With a margin of 600, 599 s gives
    // Stop, 600 to 3599 RunningLow, and 3600 Enough.
    if (outlook.secondsLeft < marginSeconds)
        outlook.verdict = DiskVerdict::Stop;
    else if (outlook.secondsLeft < kDiskWarningSeconds)
        outlook.verdict = DiskVerdict::RunningLow;
    return outlook;
}

Result<int64_t> FreeBytesAt(const std::string& folder) {
    struct statvfs info {};
    if (statvfs(folder.c_str(), &info) != 0) {
        return Status::Failure("lo spazio libero in " + folder +
                               " non si legge: " + std::strerror(errno));
    }
    // f_bavail counts units of f_frsize bytes; widening both first keeps the product in 64 bits.
    return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

std::string TimeLeftText(int64_t seconds) {
    char text[48];
    // Parts are rounded down: 7500 s reads "2 h 05 min", 119 s "1 min".
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld h %02lld min",
                      static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60));
    else if (seconds >= 60)
        std::snprintf(text, sizeof text, "%lld min", static_cast<long long>(seconds / 60));
    else
        std::snprintf(text, sizeof text, "%lld s",
                      static_cast<long long>(std::max<int64_t>(seconds, 0)));
    return text;
}

}  // namespace virelo
