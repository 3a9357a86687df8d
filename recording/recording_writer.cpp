#include "recording/recording_writer.h"

#include <unistd.h>

#include "recording/block_stamp.h"
#include "recording/output_file.h"

namespace virelo {

Status RecordingWriter::start(const std::string& path, ReplacePolicy policy,
                              std::string_view commentUtf8, const RecordingSettings& settings,
                              const LocalDateTime& now) {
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
    recordCounter_ = 1;
    return {};
}

Status RecordingWriter::writeBlock(const RecordingRecord& samples, bool marked,
                                   const LocalDateTime& now, ChannelWavFiles* wavFiles) {
    // The WAV files first, then the record; a failure on either side takes
    // the block out of both, so the files always agree.
    if (wavFiles != nullptr) {
        if (Status appended = wavFiles->appendBlock(samples); !appended.ok())
            return appended;
    }
    RecordingRecord record = samples;
    for (int field = 1; field <= kChannelCount; ++field)
        record.field(field)[kFieldSize - 1] = '-';
    SetFieldText(record, kStampField, BuildStamp(marked, now));
    Status written = isRecording() ? file_.writeRecord(recordCounter_ + 1, record)
                                   : Status::Failure("Nessun file di registrazione aperto");
    if (!written.ok()) {
        if (wavFiles != nullptr)
            wavFiles->takeBackLastBlock();
        return written;
    }
    ++recordCounter_;
    return {};
}

void RecordingWriter::stop() {
    file_.close();
}

void RecordingWriter::discard() {
    if (file_.isOpen() && file_.countRecords() <= 1 && NameLeadsTo(file_.path(), file_.fd()))
        ::unlink(file_.path().c_str());
    file_.close();
}

}  // namespace virelo
