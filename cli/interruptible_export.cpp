#include "cli/interruptible_export.h"

#include <csignal>

namespace virelo::cli {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int64_t kRecordsPerSlice = 64;

volatile std::sig_atomic_t endingSignal = 0;

void OnEndingSignal(int signal) {
    endingSignal = signal;
}

// The handlers for the time of one export; the earlier ones come back.
class EndingSignalWatch {
  public:
    EndingSignalWatch() {
        endingSignal = 0;
        struct sigaction action {};
        action.sa_handler = OnEndingSignal;
        for (size_t i = 0; i < std::size(kEndingSignals); ++i)
            sigaction(kEndingSignals[i], &action, &earlier_[i]);
    }
    ~EndingSignalWatch() {
        for (size_t i = 0; i < std::size(kEndingSignals); ++i)
            sigaction(kEndingSignals[i], &earlier_[i], nullptr);
    }
    EndingSignalWatch(const EndingSignalWatch&) = delete;
    EndingSignalWatch& operator=(const EndingSignalWatch&) = delete;

  private:
    struct sigaction earlier_[std::size(kEndingSignals)]{};
};

}  // namespace

Status RunInterruptibleExport(RecordingExport& exporter) {
    EndingSignalWatch watch;
    while (!exporter.done()) {
        if (endingSignal != 0) {
            exporter.abandon();
            return Status::Failure("esportazione interrotta: nessun file è stato scritto");
        }
        if (Status status = exporter.step(kRecordsPerSlice); !status.ok())
            return status;
    }
    if (endingSignal != 0) {
        exporter.abandon();
        return Status::Failure("esportazione interrotta: nessun file è stato scritto");
    }
    return exporter.finish();
}

}  // namespace virelo::cli
