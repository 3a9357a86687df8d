/*
 * Saves an unfinished last block as one record in a file of its own, and accepts it back only
 * while it still fits the recording. WriteRecordingTail puts the sample count and record number
 * into a text field, and ReadRecordingTail checks them against the caller's record count, so a
 * leftover tail is ignored without having to be deleted first.
 */
#include "recording/recording_tail.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/file_reading.h"
#include "recording/file_io.h"
#include "recording/output_file.h"

namespace virelo {
namespace {

constexpr int kTailField = 7;

std::string TailText(const RecordingTail& tail) {
    char text[64];
    std::snprintf(text, sizeof text, "campioni %d record %lld", tail.samples,
                  static_cast<long long>(tail.recordNumber));
    return text;
}

}  // namespace

std::string TailPath(const std::string& recordingPath) {
    return recordingPath + ".coda";
}

Status WriteRecordingTail(const std::string& recordingPath, const RecordingTail& tail) {
    // The text goes into a copy, so the caller's record keeps its own field 7.
    RecordingRecord record = tail.record;
    SetFieldText(record, kTailField, TailText(tail));
    const std::string path = TailPath(recordingPath);
    OutputFile out;
    if (Status status = out.create(path); !status.ok())
        return status;
    if (Status status = WriteAllAt(out.fd(), record.bytes.data(), record.bytes.size(), 0, path);
        !status.ok()) {
        return status;
    }
    // Publishing comes last, after the whole record is written; a failed write returns before
    // reaching it.
    return out.publish(ReplacePolicy::ReplaceExisting);
}

void RemoveRecordingTail(const std::string& recordingPath) {
    ::unlink(TailPath(recordingPath).c_str());
}

Result<std::optional<RecordingTail>> ReadRecordingTail(const std::string& recordingPath,
                                                       int64_t recordCount) {
    const std::string path = TailPath(recordingPath);
    // Only ENOENT counts as having no tail; after another access error the open is still tried, so
    // that its failure can be reported.
    if (::access(path.c_str(), F_OK) != 0 && errno == ENOENT)
        return std::optional<RecordingTail>();
    Result<UniqueFd> fd = OpenForReading(path);
    if (!fd)
        return fd.status();
    RecordingTail tail;
    ssize_t got = ::pread(fd.value().get(), tail.record.bytes.data(), tail.record.bytes.size(), 0);
    if (got < 0)
        return OpenFailure(path, errno);
    if (got != static_cast<ssize_t>(tail.record.bytes.size()))
        return std::optional<RecordingTail>();
    std::string text = FieldText(tail.record, kTailField);
    long long record = 0;
    int samples = 0;
    // With 4 records in the recording, only "record 5" is accepted; once the recording has grown
    // to 5, the same tail is refused. A count of 512 would be a full block, so it is refused too.
    if (std::sscanf(text.c_str(), "campioni %d record %lld", &samples, &record) != 2 ||
        samples < 1 || samples >= kBlockLength || record != recordCount + 1 || recordCount < 1) {
        return std::optional<RecordingTail>();
    }
    tail.samples = samples;
    tail.recordNumber = record;
    return std::optional<RecordingTail>(tail);
}

}  // namespace virelo
