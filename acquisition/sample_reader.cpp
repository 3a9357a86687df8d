#include "acquisition/sample_reader.h"

#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "acquisition/processor_wait.h"

namespace virelo {
namespace {

timespec ToTimespec(int64_t ns) {
    return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

}  // namespace

int64_t MonotonicTickTimer::nowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

void MonotonicTickTimer::sleepUntil(int64_t untilNs, const std::atomic<bool>& stopping) {
    // Slices of at most 50 ms, so that a stop is seen promptly even at the
    // slowest rates.
    for (;;) {
        int64_t now = nowNs();
        if (now >= untilNs || stopping.load(std::memory_order_relaxed))
            return;
        timespec wake = ToTimespec(std::min(untilNs, now + 50'000'000));
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
    }
}

SampleReader::SampleReader(DeviceLink& link, TickTimer* timer, size_t capacity)
    : link_(link),
      timer_(timer != nullptr ? timer : &ownTimer_),
      ring_(capacity + 1),
      eventFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

SampleReader::~SampleReader() {
    stop();
    if (eventFd_ >= 0)
        close(eventFd_);
}

void SampleReader::start(const TickSchedule& schedule) {
    stop();
    stopping_ = false;
    ended_ = false;
    wakeWanted_ = true;
    thread_ = std::thread([this, schedule] { run(schedule); });
}

void SampleReader::stop() {
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
}

namespace {

// The reader thread's scheduling: no timer slack, so that it wakes at each
// deadline; and a real-time priority, which keeps the reads on time while
// other programs keep the processors busy, but on an idle machine costs a
// wake-up of a sleeping processor for every read (the recorder's server is
// then woken on another processor instead of taking turns with the reader on
// one). So the thread asks for it once it has had to wait for a processor,
// or at once when the system does not tell. It is best effort: without the
// right the thread keeps its normal priority.
class ReaderScheduling {
  public:
    ReaderScheduling() { prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL); }

    void afterRead(int64_t nowNs) {
        if (raised_ || !watch_.due(nowNs))
            return;
        std::optional<int64_t> waited = wait_.waitedNs();
        if (waited && !watch_.busy(nowNs, *waited))
            return;
        raised_ = true;
        sched_param param{};
        param.sched_priority = 10;
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    }

  private:
    ThreadProcessorWait wait_;
    BusyMachineWatch watch_;
    bool raised_ = false;
};

}  // namespace

void SampleReader::run(TickSchedule schedule) {
    ReaderScheduling scheduling;
    for (int64_t tick = 1; !stopping_.load(std::memory_order_relaxed); ++tick) {
        int64_t deadline = schedule.deadlineNs(tick);
        timer_->sleepUntil(deadline, stopping_);
        if (stopping_.load(std::memory_order_relaxed))
            break;
        TickFrame frame;
        frame.tick = tick;
        frame.lateNs = timer_->nowNs() - deadline;
        ReadOutcome outcome = link_.readData(frame.frame);
        if (outcome.silent()) {
            // The recorder delivered nothing for this tick. A recorder that
            // is alive but silent is waited for; one that is gone ends the
            // reads. Nothing it did not deliver is ever handed on.
            outcome = waitForRecorder(frame, tick, schedule);
            if (stopping_.load(std::memory_order_relaxed))
                break;
        }
        if (!outcome.fresh()) {
            // The recorder is gone: the reads end, after the frames already
            // waiting in the ring.
            endOutcome_ = outcome;
            ended_.store(true, std::memory_order_release);
            uint64_t one = 1;
            [[maybe_unused]] ssize_t n = write(eventFd_, &one, sizeof one);
            break;
        }
        if (frame.silentNs > 0) {
            // After a silence the ticks that fell due are not made up from a
            // recorder that only holds its latest value: this frame takes the
            // latest tick due, the ones between are missing.
            int64_t now = timer_->nowNs();
            tick = std::max(tick, schedule.tickDueAt(now));
            frame.tick = tick;
            frame.lateNs = now - schedule.deadlineNs(tick);
        }
        push(frame);
        scheduling.afterRead(schedule.deadlineNs(tick) + frame.lateNs);
    }
    silentSinceNs_.store(0, std::memory_order_relaxed);
}

// Reads again, at the schedule's ticks, until the recorder delivers, it is
// found gone, or the reader stops. (A read the server did not answer in time
// has already waited the library's bound.)
ReadOutcome SampleReader::waitForRecorder(TickFrame& frame, int64_t tick,
                                          const TickSchedule& schedule) {
    const int64_t deadline = schedule.deadlineNs(tick);
    silentSinceNs_.store(deadline, std::memory_order_relaxed);
    ReadOutcome outcome{ReadStatus::Late};
    int64_t next = tick;
    while (outcome.silent() && !stopping_.load(std::memory_order_relaxed)) {
        ++next;
        timer_->sleepUntil(schedule.deadlineNs(next), stopping_);
        outcome = link_.readData(frame.frame);
    }
    frame.silentNs = timer_->nowNs() - deadline;
    silentSinceNs_.store(0, std::memory_order_relaxed);
    return outcome;
}

void SampleReader::push(const TickFrame& frame) {
    size_t head = head_.load(std::memory_order_relaxed);
    size_t next = (head + 1) % ring_.size();
    if (next == tail_.load(std::memory_order_acquire)) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    ring_[head] = frame;
    head_.store(next, std::memory_order_release);
    // With the consumer's order (flag, then head) one of the two sees what
    // the other wrote: a consumer that armed the wake-up before this frame
    // is signalled, or it sees the frame itself.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (wakeWanted_.exchange(false)) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(eventFd_, &one, sizeof one);
    }
}

bool SampleReader::wakeOnNextFrame() {
    wakeWanted_.store(true);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return head_.load(std::memory_order_acquire) != tail_.load(std::memory_order_relaxed);
}

bool SampleReader::pop(TickFrame& out) {
    size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire))
        return false;
    out = ring_[tail];
    tail_.store((tail + 1) % ring_.size(), std::memory_order_release);
    return true;
}

size_t SampleReader::waiting() const {
    size_t head = head_.load(std::memory_order_acquire);
    size_t tail = tail_.load(std::memory_order_acquire);
    return (head + ring_.size() - tail) % ring_.size();
}

void SampleReader::clearNotification() {
    uint64_t count = 0;
    [[maybe_unused]] ssize_t n = read(eventFd_, &count, sizeof count);
}

}  // namespace virelo
