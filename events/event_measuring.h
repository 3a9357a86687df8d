#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "events/detected_event.h"
#include "events/event_candidate.h"
#include "events/event_shape.h"

namespace virelo {

// The detector's candidates waiting to be measured, measured by whichever
// thread has time: another thread takes them one at a time while the
// detector goes on through the recording. A batch that finds too many
// waiting is measured at once by the caller, so the waiting ones never
// hold more than a few megabytes.
class EventMeasuring {
  public:
    EventMeasuring(const DetectorSettings& settings, double samplesPerSecond)
        : settings_(settings), rate_(samplesPerSecond) {}

    // Takes the candidates (left empty).
    void add(std::vector<EventCandidate>& candidates);
    // Measures the candidate waiting longest, on another thread than the
    // caller's of add; false when none waits.
    bool measureOne();
    // The events of every candidate added so far, in no particular order;
    // the caller measures what still waits.
    std::vector<DetectedEvent> takeEvents();

  private:
    void measure(const EventCandidate& candidate, EventShapeScratch& scratch);
    // The candidate waiting longest, taken from the queue (the lock held).
    EventCandidate takeWaiting();

    static constexpr size_t kMostWaiting = 64;
    static constexpr size_t kMostWaitingBytes = size_t{2} << 20;

    DetectorSettings settings_;
    double rate_;
    EventShapeScratch callerScratch_;
    EventShapeScratch otherScratch_;  // of the thread calling measureOne
    std::mutex mutex_;
    std::condition_variable measured_;
    std::deque<EventCandidate> waiting_;
    size_t waitingBytes_ = 0;
    bool elsewhere_ = false;  // a candidate is being measured by measureOne
    bool callerWaits_ = false;
    std::vector<DetectedEvent> found_;
};

}  // namespace virelo
