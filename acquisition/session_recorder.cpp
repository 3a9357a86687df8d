#include "acquisition/session_recorder.h"

#include <sys/stat.h>

namespace virelo {

Status SessionRecorder::start(const std::string& path, ReplacePolicy policy,
                              std::string_view commentUtf8, const RecordingSettings& settings,
                              const LocalDateTime& now) {
    policy_ = policy;
    return writer_.start(path, policy, commentUtf8, settings, now, counters_);
}

Status SessionRecorder::createWavFiles() {
    return wavFiles_.create(writer_.path(), policy_);
}

void SessionRecorder::begin() {
    begun_ = true;
    device_.LEDon();
    ledLit_ = true;
}

FrameWriteResult SessionRecorder::writeFrame(const SampleFrame& frame, const LocalDateTime& now) {
    ChannelSamples channels{ChannelSample(frame, 1), ChannelSample(frame, 2),
                            ChannelSample(frame, 3), ChannelSample(frame, 4)};
    FrameWriteResult result =
        writer_.writeFrame(channels, counters_, now, wavFiles_.isOpen() ? &wavFiles_ : nullptr);
    if (result.status.ok() && result.writtenRecord > 0) {
        result.status = checkStillInPlace();
    }
    return result;
}

// Writing to a file that was deleted or moved away succeeds but keeps
// nothing: look for it under its name after every record.
Status SessionRecorder::checkStillInPlace() const {
    struct stat named {};
    if (stat(writer_.path().c_str(), &named) != 0) {
        return Status::Failure("Il file di registrazione " + writer_.path() +
                               " non si trova più nella sua cartella: la registrazione è "
                               "stata interrotta.");
    }
    return {};
}

void SessionRecorder::stop() {
    begun_ = false;
    writer_.stop();
    if (ledLit_) {
        device_.LEDoff();
        ledLit_ = false;
    }
}

Status SessionRecorder::finishWavFiles() {
    if (!wavFiles_.isOpen())
        return {};
    return wavFiles_.finish();
}

}  // namespace virelo
