/*
 * Lets a signal end an export between two slices of work instead of ending the process. The
 * handler only stores the signal's number in a flag shared by the whole process;
 * RunInterruptibleExport polls it.
 */
#include "cli/interruptible_export.h"

#include <csignal>
#include <iterator>

namespace virelo::cli {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int64_t kRecordsPerSlice = 64;

volatile std::sig_atomic_t endingSignal = 0;

void OnEndingSignal(int signal) {
    endingSignal = signal;
}

}  // namespace

struct EndingSignalWatch::Earlier {
    struct sigaction actions[std::size(kEndingSignals)]{};
};

EndingSignalWatch::EndingSignalWatch() : earlier_(std::make_unique<Earlier>()) {
    // Forgets a signal caught by an earlier watch, which would otherwise abandon this export at
    // once.
    endingSignal = 0;
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    for (size_t i = 0; i < std::size(kEndingSignals); ++i)
        sigaction(kEndingSignals[i], &action, &earlier_->actions[i]);
}

EndingSignalWatch::~EndingSignalWatch() {
    for (size_t i = 0; i < std::size(kEndingSignals); ++i)
        sigaction(kEndingSignals[i], &earlier_->actions[i], nullptr);
}

bool EndingSignalWatch::signalled() {
    return endingSignal != 0;
}

Status RunInterruptibleExport(RecordingExport& exporter, const EndingSignalWatch&) {
    const Status interrupted =
        Status::Failure("esportazione interrotta: nessun file è stato scritto");
    while (!exporter.done()) {
        if (EndingSignalWatch::signalled()) {
            exporter.abandon();
            return interrupted;
        }
        if (Status status = exporter.step(kRecordsPerSlice); !status.ok())
            return status;
    }
    // A signal during the last step leaves the loop through done(), so it is looked for once more
    // before finish() completes the output.
    if (EndingSignalWatch::signalled()) {
        exporter.abandon();
        return interrupted;
    }
    return exporter.finish();
}

}  // namespace virelo::cli
