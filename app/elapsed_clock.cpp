/*
 * Measures elapsed time from the clock at each timeout instead of counting ticks, so late ticks
 * add no drift.
 */
#include "app/elapsed_clock.h"

namespace virelo {

ElapsedClock::ElapsedClock(const Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &ElapsedClock::showNow);
}

void ElapsedClock::start() {
    baseMs_ = clock_.nowMs();
    timer_.start();
    // Shown at once, as the first timeout comes a second later.
    emit elapsedShown(QStringLiteral("00:00:00"));
}

void ElapsedClock::showNow() {
    emit elapsedShown(QString::fromStdString(ElapsedText(clock_.nowMs() - baseMs_)));
    emit ticked();
}

}  // namespace virelo
