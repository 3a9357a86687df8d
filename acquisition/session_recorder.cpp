#include "acquisition/session_recorder.h"

#include <sys/stat.h>

namespace virelo {

Status SessionRecorder::start(const std::string& path, ReplacePolicy policy,
                              std::string_view commentUtf8, const RecordingSettings& settings,
                              const LocalDateTime& now) {
    policy_ = policy;
    assembler_ = BlockAssembler();
    return writer_.start(path, policy, commentUtf8, settings, now);
}

Status SessionRecorder::createWavFiles() {
    return wavFiles_.create(writer_.path(), policy_);
}

void SessionRecorder::begin() {
    begun_ = true;
    device_.ledOn();
}

Status SessionRecorder::takeStep(const SampleStep& step) {
    if (!begun_)
        return {};
    const SampleFrame& frame = step.frame;
    const RecordingRecord* complete =
        assembler_.add({ChannelSample(frame, 1), ChannelSample(frame, 2), ChannelSample(frame, 3),
                        ChannelSample(frame, 4)});
    return complete != nullptr ? writeBlock(*complete) : Status();
}

Status SessionRecorder::writeBlock(const RecordingRecord& block) {
    emit blockCompleted(CopyChannelBlock(block, 1));
    if (Status written = writer_.writeBlock(block, blockFlagged_, clock_.localNow(),
                                            wavFiles_.isOpen() ? &wavFiles_ : nullptr);
        !written.ok())
        return written;
    blockFlagged_ = false;
    if (Status inPlace = checkStillInPlace(); !inPlace.ok())
        return inPlace;
    emit recordWritten(writer_.recordCounter());
    return {};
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
    writer_.stop();
    if (begun_) {
        device_.ledOff();
        begun_ = false;
    }
}

Status SessionRecorder::finishWavFiles() {
    if (!wavFiles_.isOpen())
        return {};
    return wavFiles_.finish();
}

}  // namespace virelo
