#include "recording/recording_writer.h"

#include <unistd.h>

#include "recording/block_stamp.h"
#include "recording/output_file.h"

namespace virelo {

Status RecordingWriter::start(const std::string& path, ReplacePolicy policy,
                              std::string_view commentUtf8, const RecordingSettings& settings,
                              const LocalDateTime& now, RecorderCounters& counters) {
    file_.close();
    OutputFile out;
    if (Status status = out.create(path); !status.ok())
        return status;
    header_ = BuildHeaderRecord(commentUtf8, BuildSettingsText(now, settings));
    if (Status status = WriteAllAt(out.fd(), header_.bytes.data(), header_.bytes.size(), 0, path);
        !status.ok()) {
        return status;
    }
    if (Status status = out.publish(policy); !status.ok())
        return status;
    file_.adopt(out.releaseFd(), path);
    block_ = RecordingRecord();
    counters.recordCounter = 1;
    counters.blockPosition = 0;
    return {};
}

FrameWriteResult RecordingWriter::writeFrame(const ChannelSamples& channels,
                                             RecorderCounters& counters, const LocalDateTime& now,
                                             ChannelWavFiles* wavFiles) {
    FrameWriteResult result;
    const int previous = counters.blockPosition;
    counters.blockPosition = previous + 1;
    if (previous == 0)
        clearSampleFields();
    if (counters.blockPosition == kBlockLength + 1) {
        result = completeBlock(counters, now, wavFiles);
    }
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        PutSample(block_, channel, counters.blockPosition,
                  channels[static_cast<size_t>(channel - 1)]);
    }
    return result;
}

FrameWriteResult RecordingWriter::completeBlock(RecorderCounters& counters,
                                                const LocalDateTime& now,
                                                ChannelWavFiles* wavFiles) {
    FrameWriteResult result;
    if (blockHook_)
        blockHook_(ChannelBlock(block_, 1));
    const bool marked = counters.markPending;
    counters.blockPosition = 1;

    // The WAV files first, then the record; a failure on either side takes
    // the block out of both, so the files always agree.
    Status written;
    if (wavFiles != nullptr)
        written = wavFiles->appendBlock(block_);
    if (written.ok()) {
        for (int field = 1; field <= kChannelCount; ++field) {
            block_.field(field)[kFieldSize - 1] = '-';
        }
        SetFieldText(block_, kStampField, BuildStamp(marked, now));
        written = isRecording() ? file_.writeRecord(counters.recordCounter + 1, block_)
                                : Status::Failure("Nessun file di registrazione aperto");
        if (!written.ok() && wavFiles != nullptr)
            wavFiles->takeBackLastBlock();
    }
    if (written.ok()) {
        counters.markPending = false;
        ++counters.recordCounter;
        result.writtenRecord = counters.recordCounter;
    } else {
        counters.markPending = marked;
        result.status = written;
    }
    clearSampleFields();
    FillFieldWithSpaces(block_, kStampField);
    return result;
}

void RecordingWriter::stop() {
    file_.close();
}

void RecordingWriter::discard() {
    if (file_.isOpen() && file_.countRecords() <= 1 && NameLeadsTo(file_.path(), file_.fd()))
        ::unlink(file_.path().c_str());
    file_.close();
}

void RecordingWriter::clearSampleFields() {
    for (int field = 1; field <= kChannelCount; ++field)
        FillFieldWithSpaces(block_, field);
}

}  // namespace virelo
