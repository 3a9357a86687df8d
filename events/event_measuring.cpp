/*
 * Shares the measuring of candidates between the thread that adds them and one other that calls
 * measureOne. The queue, the flags and the found events are guarded by one mutex, which is
 * released while a candidate is measured. Each side has its own scratch, so add and takeEvents
 * belong on the same thread.
 */
#include "events/event_measuring.h"

#include <optional>
#include <utility>

namespace virelo {

void EventMeasuring::add(std::vector<EventCandidate>& candidates) {
    size_t queued = 0;
    {
        std::lock_guard lock(mutex_);
        for (; queued < candidates.size(); ++queued) {
            EventCandidate& candidate = candidates[queued];
            // A candidate larger than the byte limit never fits, even in an empty queue.
            if (waiting_.size() >= kMostWaiting ||
                waitingBytes_ + candidate.samples.size() > kMostWaitingBytes)
                break;
            waitingBytes_ += candidate.samples.size();
            waiting_.push_back(std::move(candidate));
        }
    }
    // What does not fit is measured here.
    for (size_t i = queued; i < candidates.size(); ++i)
        measure(candidates[i], callerScratch_);
    candidates.clear();
}

EventCandidate EventMeasuring::takeWaiting() {
    EventCandidate candidate = std::move(waiting_.front());
    waiting_.pop_front();
    waitingBytes_ -= candidate.samples.size();
    return candidate;
}

bool EventMeasuring::measureOne() {
    std::unique_lock lock(mutex_);
    if (waiting_.empty())
        return false;
    EventCandidate candidate = takeWaiting();
    // Set under the same lock as the taking, so takeEvents cannot find the queue empty and miss
    // this candidate.
    elsewhere_ = true;
    lock.unlock();
    measure(candidate, otherScratch_);
    lock.lock();
    elsewhere_ = false;
    if (callerWaits_)
        measured_.notify_all();
    return true;
}

std::vector<DetectedEvent> EventMeasuring::takeEvents() {
    std::unique_lock lock(mutex_);
    while (!waiting_.empty()) {
        EventCandidate candidate = takeWaiting();
        lock.unlock();
        measure(candidate, callerScratch_);
        lock.lock();
    }
    callerWaits_ = true;
    // The queue is empty by now, but the other thread may still hold the last candidate.
    measured_.wait(lock, [this] { return !elsewhere_; });
    callerWaits_ = false;
    std::vector<DetectedEvent> events;
    events.swap(found_);
    return events;
}

void EventMeasuring::measure(const EventCandidate& candidate, EventShapeScratch& scratch) {
    std::optional<DetectedEvent> event = MeasureCandidate(candidate, settings_, rate_, scratch);
    if (!event)
        return;
    std::lock_guard lock(mutex_);
    found_.push_back(*event);
}

}  // namespace virelo
