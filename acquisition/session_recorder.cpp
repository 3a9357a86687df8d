#include "acquisition/session_recorder.h"

#include <sys/stat.h>

namespace virelo {

Status SessionRecorder::start(const std::string& path, ReplacePolicy policy,
                              std::string_view commentUtf8, const RecordingSettings& settings,
                              const LocalDateTime& now) {
    policy_ = policy;
    comment_ = std::string(commentUtf8);
    settings_ = settings;
    if (series_)
        fileSlot_ = series_->slotOf(now);
    assembler_ = BlockAssembler();
    origin_ = now;
    lastStepNs_ = 0;
    samplesInTail_ = 0;
    return writer_.start(path, policy, commentUtf8, settings, now);
}

Status SessionRecorder::createWavFiles() {
    return wavFiles_.create(writer_.path(), policy_);
}

void SessionRecorder::begin() {
    begun_ = true;
    device_.ledOn();
}

Status SessionRecorder::setTimeOrigin(const LocalDateTime& origin) {
    origin_ = origin;
    if (series_ && writer_.recordCounter() <= 1)
        fileSlot_ = series_->slotOf(origin);
    return writer_.isRecording() ? writer_.restampStart(origin) : Status();
}

LocalDateTime SessionRecorder::timeOf(int64_t stepNs) const {
    return AddMilliseconds(origin_, stepNs / 1'000'000);
}

Status SessionRecorder::takeStep(const SampleStep& step) {
    if (!begun_)
        return {};
    const SampleFrame& frame = step.frame;
    const int64_t previousNs = lastStepNs_;
    lastStepNs_ = step.timeNs;
    std::optional<RecordingGap> gap;
    if (step.missingBefore > 0)
        gap = gapBefore(step, previousNs);
    const RecordingRecord* complete =
        assembler_.add({ChannelSample(frame, 1), ChannelSample(frame, 2), ChannelSample(frame, 3),
                        ChannelSample(frame, 4)});
    if (complete != nullptr) {
        if (Status written = writeBlock(*complete, previousNs); !written.ok())
            return written;
        // The step begins a record: in a new slot it begins the next file.
        if (series_ && series_->slotOf(timeOf(step.timeNs)) != fileSlot_) {
            if (Status next = startNextFile(step); !next.ok())
                return next;
            if (gap) {
                gap->record = 2;
                gap->position = 1;
            }
        }
    }
    if (gap)
        emit gapRecorded(*gap);
    return {};
}

// Ticks missing before this step (told before the step's samples go in),
// after at least one recorded sample: a gap before the step's place in the
// recording.
std::optional<RecordingGap> SessionRecorder::gapBefore(const SampleStep& step,
                                                       int64_t previousNs) const {
    const int position = assembler_.position();
    if (position == 0 && writer_.recordCounter() <= 1)
        return std::nullopt;  // nothing recorded yet: the recording begins after it
    RecordingGap gap;
    const bool blockFull = position == kBlockLength;
    gap.record = writer_.recordCounter() + (blockFull ? 2 : 1);
    gap.position = blockFull ? 1 : position + 1;
    gap.missingSamples = step.missingBefore;
    const int64_t periodNs = (step.timeNs - previousNs) / (step.missingBefore + 1);
    gap.start = IsoTimeText(origin_, (previousNs + periodNs) / 1'000'000);
    gap.end = IsoTimeText(origin_, (step.timeNs - periodNs) / 1'000'000);
    return gap;
}

// Closes the current file whole (and its WAV files) and creates the next
// one, which starts at this step.
Status SessionRecorder::startNextFile(const SampleStep& step) {
    const LocalDateTime start = timeOf(step.timeNs);
    Result<std::string> next = series_->freeFileFor(start);
    if (!next)
        return next.status();
    writer_.stop();
    const bool withWav = wavFiles_.isOpen();
    if (withWav) {
        if (Status finished = wavFiles_.finish(); !finished.ok())
            return finished;
    }
    if (Status started =
            writer_.start(next.value(), ReplacePolicy::KeepExisting, comment_, settings_, start);
        !started.ok())
        return started;
    if (withWav) {
        if (Status created = wavFiles_.create(next.value(), ReplacePolicy::KeepExisting);
            !created.ok())
            return created;
    }
    fileSlot_ = series_->slotOf(start);
    emit fileStarted(QString::fromStdString(next.value()));
    return {};
}

// The block's stamp is the time of its last sample's tick.
Status SessionRecorder::writeBlock(const RecordingRecord& block, int64_t lastSampleNs) {
    emit blockCompleted(CopyChannelBlock(block, 1));
    if (Status written = writer_.writeBlock(block, blockFlagged_, timeOf(lastSampleNs),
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

Status SessionRecorder::stop() {
    Status kept = begun_ ? keepUnfinishedBlock() : Status();
    writer_.stop();
    assembler_ = BlockAssembler();
    if (begun_) {
        device_.ledOff();
        begun_ = false;
    }
    return kept;
}

// Nothing read is lost at Stop: a full block becomes the last record, the
// samples of a partial one go to the tail.
Status SessionRecorder::keepUnfinishedBlock() {
    const int samples = assembler_.position();
    if (samples == 0 || !writer_.isRecording())
        return {};
    if (samples == kBlockLength)
        return writeBlock(assembler_.filling(), lastStepNs_);
    Status written =
        writer_.writeTail(assembler_.filling(), samples, blockFlagged_, timeOf(lastStepNs_),
                          wavFiles_.isOpen() ? &wavFiles_ : nullptr);
    if (written.ok()) {
        samplesInTail_ = samples;
        blockFlagged_ = false;
    }
    return written;
}

Status SessionRecorder::finishWavFiles() {
    if (!wavFiles_.isOpen())
        return {};
    return wavFiles_.finish();
}

std::vector<std::string> SessionRecorder::filesMovedAway() const {
    std::vector<std::string> texts;
    if (std::optional<std::string> recording = writer_.movedAway())
        texts.push_back(*recording);
    for (std::string& wav : wavFiles_.movedAway())
        texts.push_back(std::move(wav));
    return texts;
}

}  // namespace virelo
