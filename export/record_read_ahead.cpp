#include "export/record_read_ahead.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace virelo {
namespace {

// How long the thread keeps looking for work before it sleeps.
constexpr auto kKeepLooking = std::chrono::milliseconds(2);

}  // namespace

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
        callerWaits_ = true;
        changed_.wait(lock, done);
        callerWaits_ = false;
    };
    if (aheadCount_ > 0 && aheadFirst_ == first && aheadCount_ == count) {
        waitFor([this] { return aheadDone_; });
        records.swap(ahead_);
        status = aheadStatus_;
    } else {
        // Not the slice read ahead (the first, or the caller skipped):
        // wait out the one under way, then read here.
        waitFor([this] { return aheadCount_ == 0 || aheadDone_; });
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
        startThread();
    }
    return status;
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
        if (aheadCount_ > 0 && !aheadDone_) {
            const int64_t first = aheadFirst_, count = aheadCount_;
            std::vector<RecordingRecord> slice = std::move(ahead_);
            lock.unlock();
            Status status = source_.read(first, count, slice);
            lock.lock();
            ahead_ = std::move(slice);
            aheadStatus_ = std::move(status);
            aheadDone_ = true;
            if (callerWaits_)
                changed_.notify_all();
            lastWork = std::chrono::steady_clock::now();
            continue;
        }
        if (idleWork_ && offersSeen != offers_) {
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
            return stopping_ || (aheadCount_ > 0 && !aheadDone_) ||
                   (idleWork_ && offersSeen != offers_);
        });
        threadWaits_ = false;
        lastWork = std::chrono::steady_clock::now();
    }
}

}  // namespace virelo
