/*
 * Opens a recording and gives bounds-checked access to its data records. open() works through the
 * size, the header record, the timing and the tail, and closes the file again when one of these
 * steps fails. Both public reads pass through checkRead() and then share readChecked(), which
 * turns data record numbers into file positions. The record count is taken once in open(), so a
 * file that grows meanwhile does not change what may be read.
 */
#include "export/export_source.h"

#include <cerrno>

#include "recording/recording_file.h"
#include "recording/recording_header.h"
#include "recording/recording_probe.h"

namespace virelo {

static_assert(sizeof(RecordingRecord) == kRecordSize, "records are read straight into the array");

Status ExportSource::open(const std::string& path) {
    // Lets one object be opened again: a failed open leaves no earlier recording readable.
    close();
    Result<UniqueFd> opened = OpenForReading(path);
    if (!opened.ok())
        return opened.status();
    fd_ = std::move(opened.value());
    const int64_t size = FileSize(fd_.get());
    if (size < 0) {
        // The failure is built before close(), which could overwrite errno.
        Status failure = ReadFailure(path, errno);
        close();
        return failure;
    }
    const int64_t records = WholeRecords(size);
    auto refuse = [&](const std::string& message) {
        close();
        return Status::Failure(message);
    };
    if (records < 1) {
        return refuse("Il file " + path +
                      " non è una registrazione: è più corto di un record di intestazione");
    }
    if (Status status =
            ReadAllAt(fd_.get(), header_.bytes.data(), header_.bytes.size(), RecordOffset(1), path);
        !status.ok()) {
        close();
        return status;
    }
    if (Status recording = CheckRecordingHeader(header_, path); !recording.ok()) {
        close();
        return recording;
    }
    auto timing = ParseRecordingTiming(HeaderSettings(header_));
    if (!timing) {
        return refuse("L'intestazione del file " + path +
                      " non è leggibile: mancano la data e l'ora di inizio o i campioni al "
                      "secondo");
    }
    auto tail = ReadRecordingTail(path, records);
    if (!tail) {
        close();
        return tail.status();
    }
    // The count includes the header record, so below 2 means a header alone; a tail beside it
    // still gives samples to export.
    if (records < 2 && !tail.value()) {
        return refuse("La registrazione " + path + " non contiene dati da esportare");
    }
    tail_ = tail.value();
    path_ = path;
    timing_ = *timing;
    // The header is not a data record: 11 whole records in the file give 10 here.
    dataRecords_ = records - 1;
    return {};
}

// header_ and timing_ keep their last values, so they describe a recording only while one is open.
void ExportSource::close() {
    fd_.reset();
    path_.clear();
    dataRecords_ = 0;
    tail_.reset();
}

Status ExportSource::checkRead(int64_t first, int64_t count) const {
    if (!fd_.valid())
        return Status::Failure("Nessuna registrazione aperta");
    // The last record asked for may be dataRecords_ itself. With 10 data records, first 9 and
    // count 2 end at 10 and pass, while count 3 ends at 11 and is refused.
    if (first < 1 || count < 0 || first + count - 1 > dataRecords_) {
        return Status::Failure("La registrazione " + path_ + " non contiene i record richiesti");
    }
    return Status();
}

Status ExportSource::read(int64_t first, int64_t count,
                          std::vector<RecordingRecord>& records) const {
    if (Status checked = checkRead(first, count); !checked)
        return checked;
    records.resize(static_cast<size_t>(count));
    return readChecked(first, count, records.data());
}

Status ExportSource::readInto(int64_t first, int64_t count, RecordingRecord* records) const {
    if (Status checked = checkRead(first, count); !checked)
        return checked;
    return readChecked(first, count, records);
}

Status ExportSource::readChecked(int64_t first, int64_t count, RecordingRecord* records) const {
    // Data record 1 lies behind the header, as record 2 of the file, hence first + 1.
    return ReadAllAt(fd_.get(), records, static_cast<size_t>(count) * kRecordSize,
                     RecordOffset(first + 1), path_);
}

}  // namespace virelo
