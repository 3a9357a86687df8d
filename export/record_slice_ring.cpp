/*
 * Shares one pass over a recording's data records among several reader threads through a fixed set
 * of buffers. Slice n always uses buffer n modulo the buffer count, and slices are begun in
 * ascending order. take() reads slices itself until its own has arrived, and giveBack() frees a
 * buffer once every reader is done with it. A reader that keeps a slice therefore holds up the
 * others when its buffer's turn comes again. mutex_ guards the bookkeeping but is released during
 * file reads.
 */
#include "export/record_slice_ring.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

namespace virelo {
namespace {

// How long a reader keeps looking before it sleeps.
constexpr auto kKeepLooking = std::chrono::milliseconds(2);

}  // namespace

// The initializers build on one another in the order the members are declared. For example, 100
// records in slices of 32 make 4 slices, and with 6 buffers asked for, memory is set aside for
// only 4.
RecordSliceRing::RecordSliceRing(const ExportSource& source, int readers, int64_t sliceRecords,
                                 int buffers)
    : source_(source),
      readers_(std::max(1, readers)),
      sliceRecords_(std::max<int64_t>(1, sliceRecords)),
      sliceCount_((source.dataRecords() + sliceRecords_ - 1) / sliceRecords_),
      records_(static_cast<size_t>(std::min<int64_t>(std::max(1, buffers), sliceCount_) *
                                   sliceRecords_)),
      buffers_(static_cast<size_t>(std::max(1, buffers))) {
    // No more buffers hold records than there are slices.
    for (size_t b = 0; b < buffers_.size() && b < static_cast<size_t>(sliceCount_); ++b)
        buffers_[b].records = records_.data() + b * static_cast<size_t>(sliceRecords_);
}

// The last slice may be shorter: of 100 records in slices of 32, slice 3 holds 4.
int64_t RecordSliceRing::recordsOf(int64_t slice) const {
    return std::min(sliceRecords_, source_.dataRecords() - slice * sliceRecords_);
}

Status RecordSliceRing::take(int64_t slice, std::span<const RecordingRecord>& records) {
    if (slice < 0 || slice >= sliceCount_)
        return Status::Failure("Nessun blocco di registrazione " + std::to_string(slice));
    Buffer& buffer = buffers_[static_cast<size_t>(slice) % buffers_.size()];
    std::unique_lock lock(mutex_);
    auto arrived = [&] { return stopped_ || (buffer.slice == slice && buffer.read); };
    // readNext() may read a slice other than the one wanted, so the test is repeated after each
    // read.
    while (!arrived()) {
        if (!readNext(lock))
            waitFor(lock, [&] { return arrived() || canReadNext(); });
    }
    if (stopped_)
        return Status::Failure("Lettura fermata");
    // The span points into the buffer, so it holds only until this reader gives the slice back;
    // after that a later slice may overwrite it.
    records =
        std::span<const RecordingRecord>(buffer.records, static_cast<size_t>(recordsOf(slice)));
    return buffer.status;
}

void RecordSliceRing::giveBack(int64_t slice) {
    if (slice < 0 || slice >= sliceCount_)
        return;
    std::lock_guard lock(mutex_);
    Buffer& buffer = buffers_[static_cast<size_t>(slice) % buffers_.size()];
    // Readers are counted, not told apart, so each must give a slice back exactly once. The last
    // one frees the buffer.
    if (buffer.slice == slice && ++buffer.givenBack == readers_ && sleepers_ > 0)
        changed_.notify_all();
}

void RecordSliceRing::stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
}

bool RecordSliceRing::canReadNext() const {
    if (nextUnread_ >= sliceCount_)
        return false;
    // A buffer is free when it was never used or when all readers have given its slice back.
    const Buffer& buffer = buffers_[static_cast<size_t>(nextUnread_) % buffers_.size()];
    return buffer.slice < 0 || buffer.givenBack == readers_;
}

bool RecordSliceRing::readNext(std::unique_lock<std::mutex>& lock) {
    if (!canReadNext())
        return false;
    Buffer& buffer = buffers_[static_cast<size_t>(nextUnread_) % buffers_.size()];
    // The slice is claimed and the buffer marked unread before the lock is released, so nobody
    // reads it twice or takes the previous slice's records for it.
    const int64_t slice = nextUnread_++;
    buffer.slice = slice;
    buffer.read = false;
    buffer.givenBack = 0;
    lock.unlock();
    Status status = source_.readInto(firstRecordOf(slice), recordsOf(slice), buffer.records);
    lock.lock();
    buffer.status = std::move(status);
    buffer.read = true;
    if (sleepers_ > 0)
        changed_.notify_all();
    return true;
}

template <typename Done>
void RecordSliceRing::waitFor(std::unique_lock<std::mutex>& lock, Done done) {
    const auto until = std::chrono::steady_clock::now() + kKeepLooking;
    while (!done() && std::chrono::steady_clock::now() < until) {
        lock.unlock();
        std::this_thread::yield();
        lock.lock();
    }
    // Counted under the lock, so whoever changes the state afterwards sees a sleeper and notifies.
    ++sleepers_;
    changed_.wait(lock, done);
    --sleepers_;
}

}  // namespace virelo
