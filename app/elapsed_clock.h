#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include "common/clock.h"

namespace virelo {

// `Timer1`: once a second, the time elapsed since a session or playback
// began, as "hh:mm:ss".
class ElapsedClock : public QObject {
    Q_OBJECT
  public:
    explicit ElapsedClock(const Clock& clock, QObject* parent = nullptr);

    // Starts counting from now and shows "00:00:00".
    void start();
    void stop() { timer_.stop(); }
    bool running() const { return timer_.isActive(); }
    // Shows the time elapsed now (what the timer does once a second).
    void showNow();

  signals:
    void elapsedShown(const QString& hhmmss);
    // Once a second, after the text.
    void ticked();

  private:
    const Clock& clock_;
    QTimer timer_;
    int64_t baseMs_ = 0;
};

}  // namespace virelo
