#pragma once

#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "recording/disk_room.h"

namespace virelo::cli {

// The disk's room for an unattended recording into a folder: judged before
// the recording starts and every five seconds while it runs (a look costs a
// microsecond; other programs may fill the disk much faster than the
// recording does). Says on standard error when it runs low, once until it
// recovers; with less than the margin left it says so and asks the
// recording to stop, with its files whole.
class DiskRoomWatch {
  public:
    DiskRoomWatch(std::string folder, double bytesPerSecond, double marginSeconds);

    // Before the recording: false (and said) when there is less room than
    // the margin; a warning when it runs low.
    bool roomToStart();
    // While the recording runs: stop is called once when the room is gone.
    void watch(std::function<void()> stop);
    void stopWatching() { timer_.stop(); }
    // The recording was stopped for the room.
    bool stoppedForRoom() const { return stoppedForRoom_; }

  private:
    std::optional<DiskOutlook> judge() const;
    std::string roomText(const DiskOutlook& outlook) const;
    std::string marginText() const;

    std::string folder_;
    double bytesPerSecond_;
    double marginSeconds_;
    bool lowTold_ = false;
    bool stoppedForRoom_ = false;
    QTimer timer_;
};

// The exit status of a recording that stopped before the disk filled: a
// restart would not mend it (a recorder's service does not restart on it).
constexpr int kStoppedForRoom = 3;

}  // namespace virelo::cli
