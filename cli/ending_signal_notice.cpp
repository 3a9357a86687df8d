/*
 * Carries a signal from its handler to the event loop through one pipe shared by the whole
 * process, so a single notice can be active at a time. The pipe exists before the handlers are
 * installed and is closed after they are removed, so OnSignal finds it open.
 */
#include "cli/ending_signal_notice.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace virelo::cli {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    char byte = 1;
    // The result is ignored: a full pipe already holds bytes that wake the loop.
    [[maybe_unused]] ssize_t n = write(signalPipe[1], &byte, 1);
}

}  // namespace

bool EndingSignalNotice::begin(std::function<void()> ending) {
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [ending = std::move(ending)] {
        char drain[16];
        while (read(signalPipe[0], drain, sizeof drain) > 0) {
        }
        ending();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    for (int signal : kEndingSignals)
        sigaction(signal, &action, nullptr);
    return true;
}

EndingSignalNotice::~EndingSignalNotice() {
    if (!notifier_)
        return;
    for (int signal : kEndingSignals)
        ::signal(signal, SIG_DFL);
    notifier_.reset();
    close(signalPipe[0]);
    close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

}  // namespace virelo::cli
