/*
 * Drives a WavConversion from a zero-interval single-shot timer. Each timeout converts one slice
 * and arms the timer again, so other events get their turn between slices; the last slice or a
 * failure goes through end.
 */
#include "wav/conversion_job.h"

namespace virelo {

WavConversionJob::WavConversionJob(QObject* parent) : QObject(parent) {
    slice_.setSingleShot(true);
    slice_.setInterval(0);
    connect(&slice_, &QTimer::timeout, this, &WavConversionJob::runSlice);
}

WavConversionJob::~WavConversionJob() {
    abandon();
}

Status WavConversionJob::start(const WavOutputNames& outputs, const std::string& recordingPath) {
    if (running_)
        return Status::Failure("Una conversione è già in corso");
    outputs_ = outputs;
    Status status = conversion_.begin(outputs, recordingPath);
    // The timer has not been started yet, so no slice can follow a failed begin.
    if (!status.ok())
        return status;
    running_ = true;
    slice_.start();
    return {};
}

void WavConversionJob::abandon() {
    slice_.stop();
    if (running_)
        conversion_.abandon();
    running_ = false;
}

void WavConversionJob::runSlice() {
    if (!running_)
        return;
    Status status = conversion_.step(kRecordsPerSlice);
    if (!status.ok()) {
        end(status);
        return;
    }
    if (conversion_.done()) {
        end(conversion_.finish());
        return;
    }
    slice_.start();
}

void WavConversionJob::end(const Status& status) {
    // Cleared before the signal, so a slot connected to finished can call start again.
    running_ = false;
    emit finished(status);
}

}  // namespace virelo
