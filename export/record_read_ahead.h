#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "common/status.h"
#include "export/export_source.h"
#include "recording/recording_record.h"

namespace virelo {

// Reads a recording's data records in order, a slice at a time, the next
// slice on a thread of its own while the caller works on the one it took:
// copying the file in and looking at what was copied then overlap. Between
// reads the thread can do other work the caller offers; it keeps looking
// for work a moment before it sleeps (and a caller waiting for its slice
// looks a moment before it sleeps), since waking a sleeping thread costs
// more than many small jobs. A slice is read in parts; a caller that finds
// its slice not read yet reads the parts nobody has begun itself. The source
// must stay open while this lives.
class RecordReadAhead {
  public:
    // idleWork: done between reads; it returns whether it found work.
    explicit RecordReadAhead(const ExportSource& source, std::function<bool()> idleWork = {})
        : source_(source), idleWork_(std::move(idleWork)) {}
    ~RecordReadAhead();
    RecordReadAhead(const RecordReadAhead&) = delete;
    RecordReadAhead& operator=(const RecordReadAhead&) = delete;

    // Data records first .. first + count - 1 into records (as
    // ExportSource::read), then starts reading the same number after them.
    Status take(int64_t first, int64_t count, std::vector<RecordingRecord>& records);
    // Tells the thread that idle work may be waiting.
    void offerWork();

  private:
    void work();
    void startThread();
    // Reads the next part of the slice ahead nobody has begun (the lock held
    // on entry and on return); false when none is left.
    bool readPart(std::unique_lock<std::mutex>& lock);
    bool aheadDone() const { return partsDone_ == partCount_; }

    const ExportSource& source_;
    std::function<bool()> idleWork_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // The slice asked for or being read (count 0: none), in parts.
    int64_t aheadFirst_ = 0;
    int64_t aheadCount_ = 0;
    int64_t partCount_ = 0;
    int64_t partsBegun_ = 0;
    int64_t partsDone_ = 0;
    Status aheadStatus_;  // the first failure of a part
    std::vector<RecordingRecord> ahead_;
    uint64_t offers_ = 0;
    bool stopping_ = false;
    // Who sleeps on changed_: only they need waking.
    bool threadWaits_ = false;
    bool callerWaits_ = false;
};

}  // namespace virelo
