/*
 * Turns the free bytes of a folder into a verdict and acts on it. The check before the start and
 * the timer's ticks both go through judge() and share lowTold_, so a warning given before the
 * start is not repeated by a first tick that still finds room low. When the free space cannot be
 * read there is no verdict, and the recording goes on.
 */
#include "cli/disk_room_watch.h"

#include "cli/command.h"

namespace virelo::cli {

DiskRoomWatch::DiskRoomWatch(std::string folder, double bytesPerSecond, double marginSeconds)
    : folder_(std::move(folder)), bytesPerSecond_(bytesPerSecond), marginSeconds_(marginSeconds) {
    timer_.setInterval(5'000);
}

std::optional<DiskOutlook> DiskRoomWatch::judge() const {
    Result<int64_t> free = FreeBytesAt(folder_);
    if (!free)
        return std::nullopt;
    return JudgeDiskRoom(free.value(), bytesPerSecond_, marginSeconds_);
}

std::string DiskRoomWatch::roomText(const DiskOutlook& outlook) const {
    return "lo spazio su disco in " + folder_ + " basta per " + TimeLeftText(outlook.secondsLeft) +
           " di registrazione";
}

std::string DiskRoomWatch::marginText() const {
    return ", meno del margine di " + TimeLeftText(marginSeconds_);
}

bool DiskRoomWatch::roomToStart() {
    const std::optional<DiskOutlook> room = judge();
    if (room && room->verdict == DiskVerdict::Stop) {
        Tell(roomText(*room) + marginText() + ": la registrazione non inizia");
        return false;
    }
    if (room && room->verdict == DiskVerdict::RunningLow) {
        Warn(roomText(*room));
        lowTold_ = true;
    }
    return true;
}

void DiskRoomWatch::watch(std::function<void()> stop) {
    QObject::connect(&timer_, &QTimer::timeout, [this, stop = std::move(stop)] {
        const std::optional<DiskOutlook> now = judge();
        if (!now)
            return;
        if (now->verdict == DiskVerdict::Stop && !stoppedForRoom_) {
            Tell(roomText(*now) + marginText() +
                 ": la registrazione si ferma ora, con i file interi");
            // Set before the call, so stop() already finds stoppedForRoom() true and later ticks
            // do not call it again.
            stoppedForRoom_ = true;
            stop();
        } else if (now->verdict == DiskVerdict::RunningLow && !lowTold_) {
            Warn(roomText(*now));
        }
        // Only a verdict of Enough re-arms the low-room warning.
        lowTold_ = now->verdict != DiskVerdict::Enough;
    });
    timer_.start();
}

}  // namespace virelo::cli
