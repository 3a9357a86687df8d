#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/recording_timing.h"
#include "recording/file_io.h"
#include "recording/recording_record.h"
#include "common/status.h"

namespace virelo {

// A recording opened for an export: its header, the timing the header gives
// and the number of data records the file held when it was opened. A
// recording still being written is so exported up to its last complete
// record at that moment; records added later are not read.
class ExportSource {
  public:
    // Fails for a file that cannot be read, has no header record, has a
    // header whose start time or rate cannot be read, or holds no data
    // record.
    Status open(const std::string& path);
    void close();

    const std::string& path() const { return path_; }
    const RecordingRecord& header() const { return header_; }
    const RecordingTiming& timing() const { return timing_; }
    int64_t dataRecords() const { return dataRecords_; }

    // Reads data records first .. first + count - 1 (1 is the first data
    // record, record 2 of the file) into records, resized to count.
    Status read(int64_t first, int64_t count, std::vector<RecordingRecord>& records) const;

  private:
    std::string path_;
    UniqueFd fd_;
    RecordingRecord header_;
    RecordingTiming timing_;
    int64_t dataRecords_ = 0;
};

}  // namespace virelo
