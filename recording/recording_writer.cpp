#include "recording/recording_writer.h"

#include "recording/block_stamp.h"

namespace virelo {

Status RecordingWriter::start(const std::string& path, std::string_view commentUtf8,
                              const RecordingSettings& settings, const LocalDateTime& now,
                              RecorderCounters& counters) {
    Status status = file_.create(path);
    if (!status.ok())
        return status;
    header_ = BuildHeaderRecord(commentUtf8, BuildSettingsText(now, settings));
    status = file_.writeRecord(1, header_);
    if (!status.ok()) {
        file_.close();
        return status;
    }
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
    if (wavFiles != nullptr)
        result.status = wavFiles->appendBlock(block_);

    for (int field = 1; field <= kChannelCount; ++field) {
        block_.field(field)[kFieldSize - 1] = '-';
    }
    const bool marked = counters.markPending;
    SetFieldText(block_, kStampField, BuildStamp(marked, now));
    counters.markPending = false;
    counters.blockPosition = 1;

    Status written = isRecording() ? file_.writeRecord(counters.recordCounter + 1, block_)
                                   : Status::Failure("Nessun file di registrazione aperto");
    if (written.ok()) {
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

void RecordingWriter::clearSampleFields() {
    for (int field = 1; field <= kChannelCount; ++field)
        FillFieldWithSpaces(block_, field);
}

}  // namespace virelo
