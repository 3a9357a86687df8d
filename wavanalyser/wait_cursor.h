#pragma once

#include <QGuiApplication>

namespace virelo {

// The hourglass while a long step runs, restored on every way out (or
// earlier, before a message box).
class WaitCursor {
  public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { release(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    void release() {
        if (active_) {
            active_ = false;
            QGuiApplication::restoreOverrideCursor();
        }
    }

  private:
    bool active_ = true;
};

}  // namespace virelo
