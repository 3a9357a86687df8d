#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/status.h"
#include "recording/file_io.h"
#include "recording/recording_record.h"
#include "recording/recording_tail.h"
#include "recording/recording_timing.h"

namespace virelo {

// A recording opened for an export: its header, the timing the header gives,
// the number of data records the file held when it was opened and its tail
// (the samples of an unfinished last block, kept beside it). A recording
// still being written is so exported up to its last complete record at that
// moment; records added later are not read.
class ExportSource {
  public:
    // Fails for a file that cannot be read, has no header record, has a
    // header whose start time or rate cannot be read, or holds no sample
    // (no data record and no tail).
    Status open(const std::string& path);
    void close();

    const std::string& path() const { return path_; }
    const RecordingRecord& header() const { return header_; }
    const RecordingTiming& timing() const { return timing_; }
    int64_t dataRecords() const { return dataRecords_; }
    const std::optional<RecordingTail>& tail() const { return tail_; }
    // The samples of each channel: the data records' and the tail's.
    int64_t totalSamples() const {
        return dataRecords_ * kBlockLength + (tail_ ? tail_->samples : 0);
    }

    // Reads data records first .. first + count - 1 (1 is the first data
    // record, record 2 of the file) into records, resized to count.
    Status read(int64_t first, int64_t count, std::vector<RecordingRecord>& records) const;
    // The same into records[0..count - 1], which must hold them.
    Status readInto(int64_t first, int64_t count, RecordingRecord* records) const;

  private:
    Status checkRead(int64_t first, int64_t count) const;
    // readInto once the records are known to be there.
    Status readChecked(int64_t first, int64_t count, RecordingRecord* records) const;

    std::string path_;
    UniqueFd fd_;
    RecordingRecord header_;
    RecordingTiming timing_;
    int64_t dataRecords_ = 0;
    std::optional<RecordingTail> tail_;
};

}  // namespace virelo
