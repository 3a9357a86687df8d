#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "common/large_page_memory.h"
#include "common/status.h"
#include "export/export_source.h"
#include "recording/recording_record.h"

namespace virelo {

// A recording's data records, a slice at a time, for a few readers that
// each go through every slice in order on threads of their own (each one
// looking at its own part of every record). A slice is read once, into one
// of a few buffers, by whichever reader first needs it or finds its own
// not read yet; it stays until every reader has given it back. A reader so
// mostly looks at records it read itself, while they are still in its
// processor's cache, and the readers share the reading as their other
// work allows. Memory stays the same however long the recording is. The
// source must stay open while this lives.
class RecordSliceRing {
  public:
    RecordSliceRing(const ExportSource& source, int readers, int64_t sliceRecords, int buffers);
    RecordSliceRing(const RecordSliceRing&) = delete;
    RecordSliceRing& operator=(const RecordSliceRing&) = delete;

    int64_t sliceCount() const { return sliceCount_; }
    // Of the slice's first data record (1 is the file's record 2).
    int64_t firstRecordOf(int64_t slice) const { return 1 + slice * sliceRecords_; }

    // The records of slice 0..sliceCount() - 1, once read: a reader reads
    // one meanwhile where it can. Each reader takes every slice, in order,
    // and gives it back before it takes the one a buffer count later. Fails
    // where the slice could not be read, and once stopped.
    Status take(int64_t slice, std::span<const RecordingRecord>& records);
    // A reader is done with the slice.
    void giveBack(int64_t slice);
    // Every take waiting or to come fails.
    void stop();

  private:
    struct Buffer {
        int64_t slice = -1;  // held or being read
        bool read = false;
        int givenBack = 0;
        Status status;
        RecordingRecord* records = nullptr;  // sliceRecords_ of them
    };

    int64_t recordsOf(int64_t slice) const;
    // Whether the first slice nobody has begun has a free buffer.
    bool canReadNext() const;
    // Reads the first slice nobody has begun, where its buffer is free (the
    // lock held on entry and on return); false when there is none.
    bool readNext(std::unique_lock<std::mutex>& lock);
    // Briefly by looking, then asleep: waking a sleeper costs more than
    // most waits.
    template <typename Done>
    void waitFor(std::unique_lock<std::mutex>& lock, Done done);

    const ExportSource& source_;
    const int readers_;
    const int64_t sliceRecords_;
    const int64_t sliceCount_;
    std::mutex mutex_;
    std::condition_variable changed_;
    LargePageArray<RecordingRecord> records_;
    std::vector<Buffer> buffers_;
    int64_t nextUnread_ = 0;
    int sleepers_ = 0;
    bool stopped_ = false;
};

}  // namespace virelo
