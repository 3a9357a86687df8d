#include "events/event_measuring.h"

#include <utility>

#include <sched.h>

namespace virelo {

EventMeasuring::~EventMeasuring() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (measurer_.joinable())
        measurer_.join();
}

void EventMeasuring::add(std::vector<EventCandidate>& candidates) {
    size_t queued = 0;
    {
        std::lock_guard lock(mutex_);
        for (; queued < candidates.size(); ++queued) {
            EventCandidate& candidate = candidates[queued];
            if (waiting_.size() >= kMostWaiting ||
                waitingBytes_ + candidate.samples.size() > kMostWaitingBytes)
                break;
            waitingBytes_ += candidate.samples.size();
            waiting_.push_back(std::move(candidate));
        }
        if (queued > 0) {
            if (!measurer_.joinable())
                measurer_ = std::thread([this] { measureInBackground(); });
            else if (measurerWaits_)
                changed_.notify_all();
        }
    }
    // What does not fit is measured here.
    for (size_t i = queued; i < candidates.size(); ++i)
        measure(candidates[i], callerScratch_);
    candidates.clear();
}

std::vector<DetectedEvent> EventMeasuring::takeEvents() {
    std::unique_lock lock(mutex_);
    while (!waiting_.empty()) {
        EventCandidate candidate = std::move(waiting_.front());
        waiting_.pop_front();
        waitingBytes_ -= candidate.samples.size();
        ++busy_;
        lock.unlock();
        measure(candidate, callerScratch_);
        lock.lock();
        --busy_;
    }
    callerWaits_ = true;
    changed_.wait(lock, [this] { return busy_ == 0; });
    callerWaits_ = false;
    std::vector<DetectedEvent> events;
    events.swap(found_);
    return events;
}

void EventMeasuring::measureInBackground() {
    // Measuring fills the time a processor would otherwise idle: reading the
    // recording and following it go first. (Where the policy is refused the
    // thread measures as any other.)
    sched_param parameters{};
    sched_setscheduler(0, SCHED_IDLE, &parameters);
    EventShapeScratch scratch;
    std::unique_lock lock(mutex_);
    for (;;) {
        measurerWaits_ = true;
        changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        measurerWaits_ = false;
        if (stopping_)
            return;
        EventCandidate candidate = std::move(waiting_.front());
        waiting_.pop_front();
        waitingBytes_ -= candidate.samples.size();
        ++busy_;
        lock.unlock();
        measure(candidate, scratch);
        lock.lock();
        --busy_;
        if (busy_ == 0 && callerWaits_)
            changed_.notify_all();
    }
}

void EventMeasuring::measure(const EventCandidate& candidate, EventShapeScratch& scratch) {
    std::optional<DetectedEvent> event = MeasureCandidate(candidate, settings_, rate_, scratch);
    if (!event)
        return;
    std::lock_guard lock(mutex_);
    found_.push_back(*event);
}

}  // namespace virelo
