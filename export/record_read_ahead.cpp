#include "export/record_read_ahead.h"

#include <algorithm>
#include <utility>

namespace virelo {

RecordReadAhead::~RecordReadAhead() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (reader_.joinable())
        reader_.join();
}

Status RecordReadAhead::take(int64_t first, int64_t count, std::vector<RecordingRecord>& records) {
    std::unique_lock lock(mutex_);
    Status status;
    if (aheadCount_ > 0 && aheadFirst_ == first && aheadCount_ == count) {
        changed_.wait(lock, [this] { return aheadDone_; });
        records.swap(ahead_);
        status = aheadStatus_;
    } else {
        // Not the slice read ahead (the first, or the caller skipped):
        // wait out the one under way, then read here.
        changed_.wait(lock, [this] { return aheadCount_ == 0 || aheadDone_; });
        lock.unlock();
        status = source_.read(first, count, records);
        lock.lock();
    }
    aheadCount_ = 0;
    const int64_t next = first + count;
    if (status && count > 0 && next <= source_.dataRecords()) {
        aheadFirst_ = next;
        aheadCount_ = std::min(count, source_.dataRecords() - next + 1);
        aheadDone_ = false;
        if (!reader_.joinable())
            reader_ = std::thread([this] { readInBackground(); });
        changed_.notify_all();
    }
    return status;
}

void RecordReadAhead::readInBackground() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || (aheadCount_ > 0 && !aheadDone_); });
        if (stopping_)
            return;
        const int64_t first = aheadFirst_, count = aheadCount_;
        std::vector<RecordingRecord> slice = std::move(ahead_);
        lock.unlock();
        Status status = source_.read(first, count, slice);
        lock.lock();
        ahead_ = std::move(slice);
        aheadStatus_ = std::move(status);
        aheadDone_ = true;
        changed_.notify_all();
    }
}

}  // namespace virelo
