#include "acquisition/session_recorder.h"

#include <sys/stat.h>

namespace virelo {
namespace {

RecorderCounters CountersOf(const ProgramState& state) {
    return RecorderCounters{state.recordCounter, state.blockPosition, state.markPending};
}

void Store(const RecorderCounters& counters, ProgramState& state) {
    state.recordCounter = counters.recordCounter;
    state.blockPosition = counters.blockPosition;
    state.markPending = counters.markPending;
}

}  // namespace

Status SessionRecorder::start(const std::string& path, std::string_view commentUtf8,
                              const RecordingSettings& settings, const LocalDateTime& now,
                              ProgramState& state) {
    RecorderCounters counters = CountersOf(state);
    Status status = writer_.start(path, commentUtf8, settings, now, counters);
    if (status.ok())
        Store(counters, state);
    return status;
}

Status SessionRecorder::createWavFiles(ProgramState& state) {
    Status status = wavFiles_.create(writer_.path());
    state.recordWav = status.ok();
    return status;
}

void SessionRecorder::begin(ProgramState& state) {
    state.recording = true;
    device_.LEDon();
    ledLit_ = true;
}

FrameWriteResult SessionRecorder::writeFrame(const SampleFrame& frame, ProgramState& state,
                                             const LocalDateTime& now) {
    ChannelSamples channels{frame[ChannelPosition(1)], frame[ChannelPosition(2)],
                            frame[ChannelPosition(3)], frame[ChannelPosition(4)]};
    RecorderCounters counters = CountersOf(state);
    FrameWriteResult result =
        writer_.writeFrame(channels, counters, now, state.recordWav ? &wavFiles_ : nullptr);
    Store(counters, state);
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

void SessionRecorder::stop(ProgramState& state) {
    state.recording = false;
    writer_.stop();
    if (ledLit_) {
        device_.LEDoff();
        ledLit_ = false;
    }
}

Status SessionRecorder::finishWavFiles(ProgramState& state) {
    state.recordWav = false;
    if (!wavFiles_.isOpen())
        return {};
    return wavFiles_.finish();
}

}  // namespace virelo
