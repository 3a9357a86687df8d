/*
 * Keeps one slice of records in preparation while the caller works on the one before. take() hands
 * over the prepared slice if it is exactly the one asked for, reads directly otherwise, and then
 * sets up the slice that follows. The thread and a waiting caller both claim parts of it through
 * readPart(). mutex_ guards the bookkeeping and is released while records are read or idle work
 * runs. The design expects a single caller of take().
 */
#include "export/record_read_ahead.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace virelo {
namespace {

// How long the thread keeps looking for work before it sleeps.
constexpr auto kKeepLooking = std::chrono::milliseconds(2);
// Records in a part of a slice.
constexpr int64_t kPartRecords = 32;

}  // namespace

// The flag is set under the lock so that a thread about to sleep cannot miss it. The lock is
// released before join(), since the thread needs it to leave; a part or idle work under way is
// finished first.
RecordReadAhead::~RecordReadAhead() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

Status RecordReadAhead::take(int64_t first, int64_t count, std::vector<RecordingRecord>& records) {
    std::unique_lock lock(mutex_);
    Status status;
    auto waitFor = [&](auto done) {
        // Briefly by looking, as the thread does: waking a sleeper costs more.
        const auto until = std::chrono::steady_clock::now() + kKeepLooking;
        while (!done() && std::chrono::steady_clock::now() < until) {
            lock.unlock();
            std::this_thread::yield();
            lock.lock();
        }
        callerWaits_ = true;
        changed_.wait(lock, done);
        callerWaits_ = false;
    };
    // Start and count must both match. With 100 data records, take(1, 64) prepares the 36 from 65
    // on, in parts of 32 and 4, and take(65, 36) collects them.
    if (aheadCount_ > 0 && aheadFirst_ == first && aheadCount_ == count) {
        while (readPart(lock)) {
        }
        waitFor([this] { return aheadDone(); });
        // The caller's old vector becomes the next buffer, so its memory is used again.
        records.swap(ahead_);
        status = aheadStatus_;
    } else {
        // Not the slice read ahead (the first, or the caller skipped):
        // wait out the parts under way, then read here.
        partCount_ = partsBegun_;
        // With partCount_ lowered, readPart() claims nothing more. The parts already begun still
        // write into ahead_, so it must not be resized before they are done.
        waitFor([this] { return aheadDone(); });
        lock.unlock();
        status = source_.read(first, count, records);
        lock.lock();
    }
    aheadCount_ = 0;
    const int64_t next = first + count;
    // Nothing is prepared after a failure or past the last data record.
    if (status && count > 0 && next <= source_.dataRecords()) {
        aheadFirst_ = next;
        aheadCount_ = std::min(count, source_.dataRecords() - next + 1);
        partCount_ = (aheadCount_ + kPartRecords - 1) / kPartRecords;
        partsBegun_ = partsDone_ = 0;
        aheadStatus_ = Status();
        ahead_.resize(static_cast<size_t>(aheadCount_));
        startThread();
    }
    return status;
}

bool RecordReadAhead::readPart(std::unique_lock<std::mutex>& lock) {
    if (partsBegun_ >= partCount_)
        return false;
    // Claimed under the lock, so no two threads get the same part and their writes into ahead_
    // never overlap.
    const int64_t part = partsBegun_++;
    const int64_t offset = part * kPartRecords;
    const int64_t count = std::min(kPartRecords, aheadCount_ - offset);
    RecordingRecord* into = ahead_.data() + offset;
    const int64_t first = aheadFirst_ + offset;
    lock.unlock();
    Status status = source_.readInto(first, count, into);
    lock.lock();
    if (!status && aheadStatus_)
        aheadStatus_ = std::move(status);
    // Only the last part can end the caller's wait, so earlier ones wake nobody.
    if (++partsDone_ == partCount_ && callerWaits_)
        changed_.notify_all();
    return true;
}

void RecordReadAhead::offerWork() {
    if (!idleWork_)
        return;
    std::lock_guard lock(mutex_);
    ++offers_;
    startThread();
}

void RecordReadAhead::startThread() {
    if (!thread_.joinable())
        thread_ = std::thread([this] { work(); });
    else if (threadWaits_)
        changed_.notify_all();
}

void RecordReadAhead::work() {
    std::unique_lock lock(mutex_);
    uint64_t offersSeen = 0;
    auto lastWork = std::chrono::steady_clock::now();
    for (;;) {
        if (stopping_)
            return;
        // Parts of the slice go before idle work, because the caller may be waiting for them.
        if (readPart(lock)) {
            lastWork = std::chrono::steady_clock::now();
            continue;
        }
        if (idleWork_ && offersSeen != offers_) {
            // Copied before the lock is released: if offer 4 arrives while the work for offer 3
            // runs, offersSeen becomes 3 at most, and the loop looks again instead of sleeping.
            const uint64_t offers = offers_;
            lock.unlock();
            const bool found = idleWork_();
            lock.lock();
            if (found) {
                lastWork = std::chrono::steady_clock::now();
            } else {
                offersSeen = offers;
            }
            continue;
        }
        if (std::chrono::steady_clock::now() - lastWork < kKeepLooking) {
            lock.unlock();
            std::this_thread::yield();
            lock.lock();
            continue;
        }
        threadWaits_ = true;
        changed_.wait(lock, [&] {
            return stopping_ || partsBegun_ < partCount_ || (idleWork_ && offersSeen != offers_);
        });
        threadWaits_ = false;
        // A wake-up counts as work, so the thread looks for a while again before its next sleep.
        lastWork = std::chrono::steady_clock::now();
    }
}

}  // namespace virelo
