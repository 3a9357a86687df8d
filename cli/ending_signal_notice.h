#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace virelo::cli {

// The signals that end an unattended recording properly (Ctrl-C, kill, the
// terminal going away, Ctrl-\), turned into a call on the event loop: the
// handler only writes to a pipe that the loop watches. The default
// handlers come back when the notice goes.
class EndingSignalNotice {
  public:
    // False when the pipe cannot be made.
    bool begin(std::function<void()> ending);
    ~EndingSignalNotice();

  private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace virelo::cli
