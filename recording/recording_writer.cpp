/*
 * Lays a recording down as numbered records: the header as record 1, each complete block as the
 * next one, and an unfinished last block as a tail beside the file. start must succeed first,
 * since the other write calls return a failure while no file is open. Blocks and tails go to the
 * recording's side first and are taken out again when the WAV side fails. stop leaves the record
 * counter as it stands, so it can still be read afterwards.
 */
#include "recording/recording_writer.h"

#include "recording/file_whereabouts.h"

#include <unistd.h>

#include "recording/block_stamp.h"
#include "recording/file_io.h"
#include "recording/output_file.h"

namespace virelo {

std::optional<std::string> RecordingWriter::movedAway() const {
    if (!file_.isOpen())
        return std::nullopt;
    return MovedAwayText(file_.fd(), file_.path());
}

Status RecordingWriter::start(const std::string& path, ReplacePolicy policy,
                              std::string_view commentUtf8, const RecordingSettings& settings,
                              const LocalDateTime& now) {
    file_.close();
    OutputFile out;
    if (Status status = out.create(path); !status.ok())
        return status;
    comment_ = std::string(commentUtf8);
    settings_ = settings;
    header_ = BuildHeaderRecord(commentUtf8, BuildSettingsText(now, settings));
    if (Status status = WriteAllAt(out.fd(), header_.bytes.data(), header_.bytes.size(), 0, path);
        !status.ok()) {
        return status;
    }
    if (Status status = out.publish(policy); !status.ok())
        return status;
    file_.adopt(out.releaseFd(), path);
    // Done only after publish has succeeded: a start that fails earlier must leave an existing
    // recording of this name with its tail.
    RemoveRecordingTail(path);  // a tail of what had this name before
    recordCounter_ = 1;
    return {};
}

namespace {

// A block as a data record holds it: "-" after each channel's samples, the
// stamp in its field.
RecordingRecord StampedRecord(const RecordingRecord& samples, bool marked,
                              const LocalDateTime& lastSampleTime) {
    // Works on a copy, because writeBlock and writeTail still pass the unstamped samples to the
    // WAV files.
    RecordingRecord record = samples;
    for (int field = 1; field <= kChannelCount; ++field)
        record.field(field)[kFieldSize - 1] = '-';
    SetFieldText(record, kStampField, BuildStamp(marked, lastSampleTime));
    return record;
}

}  // namespace

Status RecordingWriter::restampStart(const LocalDateTime& start) {
    if (!isRecording())
        return Status::Failure("Nessun file di registrazione aperto");
    RecordingRecord header = BuildHeaderRecord(comment_, BuildSettingsText(start, settings_));
    if (Status written = file_.writeRecord(1, header); !written.ok())
        return written;
    header_ = header;
    return {};
}

Status RecordingWriter::writeBlock(const RecordingRecord& samples, bool marked,
                                   const LocalDateTime& lastSampleTime, ChannelWavFiles* wavFiles) {
    RecordingRecord record = StampedRecord(samples, marked, lastSampleTime);
    // The record first, then the WAV files: a program killed in between
    // leaves WAV files that hold no sample the recording lacks. A WAV file
    // that cannot take the block takes the record out again, so the files
    // always agree.
    Status written = isRecording() ? file_.writeRecord(recordCounter_ + 1, record)
                                   : Status::Failure("Nessun file di registrazione aperto");
    if (!written.ok())
        return written;
    if (wavFiles != nullptr) {
        if (Status appended = wavFiles->appendBlock(samples); !appended.ok()) {
            // With the counter at 1 the failed block is record 2, so the cut falls where record 2
            // begins and leaves the header alone in the file.
            TruncateTo(file_.fd(), RecordOffset(recordCounter_ + 1));
            return appended;
        }
    }
    // Counted only once both sides have the block: after a failure at counter 4, the next call
    // writes record 5 again and leaves no gap.
    ++recordCounter_;
    return {};
}

Status RecordingWriter::writeTail(const RecordingRecord& samples, int count, bool marked,
                                  const LocalDateTime& lastSampleTime, ChannelWavFiles* wavFiles) {
    if (!isRecording())
        return Status::Failure("Nessun file di registrazione aperto");
    RecordingTail tail;
    tail.record = StampedRecord(samples, marked, lastSampleTime);
    tail.samples = count;
    // The number this block would have had as a full record. The counter stays, because the tail
    // is no record of the file itself.
    tail.recordNumber = recordCounter_ + 1;
    if (Status written = WriteRecordingTail(file_.path(), tail); !written.ok())
        return written;
    if (wavFiles != nullptr) {
        if (Status appended = wavFiles->appendSamples(samples, count); !appended.ok()) {
            RemoveRecordingTail(file_.path());
            return appended;
        }
    }
    return {};
}

void RecordingWriter::stop() {
    file_.close();
}

void RecordingWriter::discard() {
    // Must come before the close, since NameLeadsTo needs the open descriptor. A second record
    // means samples were kept, and a name that now leads to another file must not get that file
    // deleted.
    if (file_.isOpen() && file_.countRecords() <= 1 && NameLeadsTo(file_.path(), file_.fd()))
        ::unlink(file_.path().c_str());
    file_.close();
}

}  // namespace virelo
