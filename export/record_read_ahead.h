#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "common/status.h"
#include "export/export_source.h"
#include "recording/recording_record.h"

namespace virelo {

// Reads a recording's data records in order, a slice at a time, the next
// slice on a thread of its own while the caller works on the one it took:
// copying the file in and looking at what was copied then overlap. The
// source must stay open while this lives.
class RecordReadAhead {
  public:
    explicit RecordReadAhead(const ExportSource& source) : source_(source) {}
    ~RecordReadAhead();
    RecordReadAhead(const RecordReadAhead&) = delete;
    RecordReadAhead& operator=(const RecordReadAhead&) = delete;

    // Data records first .. first + count - 1 into records (as
    // ExportSource::read), then starts reading the same number after them.
    Status take(int64_t first, int64_t count, std::vector<RecordingRecord>& records);

  private:
    void readInBackground();

    const ExportSource& source_;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // The slice asked for or being read (count 0: none).
    int64_t aheadFirst_ = 0;
    int64_t aheadCount_ = 0;
    bool aheadDone_ = false;
    bool stopping_ = false;
    Status aheadStatus_;
    std::vector<RecordingRecord> ahead_;
};

}  // namespace virelo
