#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace virelo::testing {

// Runs the event loop until pred holds (true) or ten seconds have passed
// (false). For waiting on the sampling thread, never for letting time pass.
inline bool PumpUntil(const std::function<bool()>& pred, int limitMs = 10000) {
    QElapsedTimer waited;
    waited.start();
    while (!pred()) {
        if (waited.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

}  // namespace virelo::testing
