/*
 * Connects the signals of a live session to lines on standard error, so that a recording without a
 * window can report on itself while it runs. A failed recording and a recorder gone share one
 * handler, which also sets the caller's exit status to 1. The other four signals only print and
 * leave the status as it is.
 */
#include "cli/session_messages.h"

#include <cstdio>

#include "cli/command.h"

namespace virelo::cli {

// status is captured by reference and written when a failure arrives, long after this function has
// returned, so it must outlive the session's signals.
void TellSessionEvents(LiveSession& session, double samplesPerSecond, int& status) {
    auto failure = [&status](const QString& message) {
        Tell(message.toStdString());
        status = 1;
    };
    QObject::connect(&session, &LiveSession::recordingFailed, failure);
    QObject::connect(&session, &LiveSession::framesMissed, [](int64_t count) {
        std::fprintf(stderr, "virelo-cli: %lld letture perse: la registrazione le salta\n",
                     static_cast<long long>(count));
    });
    QObject::connect(&session, &LiveSession::sourceSlowerThanReads,
                     [samplesPerSecond](double perSecond) {
                         // samplesPerSecond is captured by value, as the parameter is gone by the
                         // time this runs.
                         std::fprintf(stderr,
                                      "virelo-cli: la scheda manda %.2f campioni al secondo, "
                                      "meno dei %g letti: tra due suoi campioni le letture "
                                      "ripetono l'ultimo; scegliere un --rate più basso\n",
                                      perSecond, samplesPerSecond);
                     });
    QObject::connect(&session, &LiveSession::recorderGone, failure);
    QObject::connect(&session, &LiveSession::recorderSilent, [](int64_t ms) {
        std::fprintf(stderr, "virelo-cli: il registratore tace da %lld ms\n",
                     static_cast<long long>(ms));
    });
    QObject::connect(&session, &LiveSession::recorderAnswered, [](int64_t ms, int64_t missing) {
        std::fprintf(stderr,
                     "virelo-cli: il registratore risponde di nuovo dopo %lld ms; mancano %lld "
                     "campioni alla registrazione\n",
                     static_cast<long long>(ms), static_cast<long long>(missing));
    });
}

}  // namespace virelo::cli
