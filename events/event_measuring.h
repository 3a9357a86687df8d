#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "events/detected_event.h"
#include "events/event_candidate.h"
#include "events/event_shape.h"

namespace virelo {

// Measures the detector's candidates on a thread of its own while the
// detector goes on through the recording. A candidate that finds that
// thread too far behind is measured at once by the caller, so the waiting
// ones never hold more than a few megabytes.
class EventMeasuring {
  public:
    EventMeasuring(const DetectorSettings& settings, double samplesPerSecond)
        : settings_(settings), rate_(samplesPerSecond) {}
    ~EventMeasuring();
    EventMeasuring(const EventMeasuring&) = delete;
    EventMeasuring& operator=(const EventMeasuring&) = delete;

    // Hands the candidates over (the thread is woken once for them all).
    void add(std::vector<EventCandidate>& candidates);
    // The events of every candidate added so far, in no particular order;
    // the caller measures what still waits, beside the thread.
    std::vector<DetectedEvent> takeEvents();

  private:
    void measureInBackground();
    void measure(const EventCandidate& candidate, EventShapeScratch& scratch);

    static constexpr size_t kMostWaiting = 64;
    static constexpr size_t kMostWaitingBytes = size_t{2} << 20;

    DetectorSettings settings_;
    double rate_;
    EventShapeScratch callerScratch_;
    std::thread measurer_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<EventCandidate> waiting_;
    size_t waitingBytes_ = 0;
    int busy_ = 0;  // candidates being measured
    bool stopping_ = false;
    // Who sleeps on changed_: wakes are costly, and only they need one.
    bool measurerWaits_ = false;
    bool callerWaits_ = false;
    std::vector<DetectedEvent> found_;
};

}  // namespace virelo
