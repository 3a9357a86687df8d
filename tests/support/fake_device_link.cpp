/*
 * Stands in for the recorder by logging calls and answering reads from a script. A read takes the
 * front of the queue first, then the lasting failure if one is set, and otherwise repeats the last
 * fresh frame. One mutex guards all the state, and the test's hooks run outside it so that they
 * can call back into the link.
 */
#include "tests/support/fake_device_link.h"

namespace virelo::testing {

void FakeDeviceLink::startDevice() {
    record("StartDevice");
    std::function<void(FakeDeviceLink&)> onStart;
    {
        std::lock_guard lock(mutex_);
        // The hook is copied out and called after the lock is released: it may queue reads, and
        // those methods take the same mutex, which cannot be locked twice by one thread.
        onStart = onStart_;
    }
    if (onStart)
        onStart(*this);
}

void FakeDeviceLink::setGain(int channel, int gainCode) {
    record("SetGain " + std::to_string(channel) + " " + std::to_string(gainCode));
}

ReadOutcome FakeDeviceLink::readData(SampleFrame& frame) {
    std::function<void(const ReadOutcome&)> onRead;
    ReadOutcome next;
    {
        std::lock_guard lock(mutex_);
        onRead = onRead_;
        // This only looks at the coming outcome for the hook's sake; nothing is taken from the
        // queue yet.
        if (!reads_.empty())
            next = reads_.front().outcome;
        else if (failing_)
            next = *failing_;
    }
    if (onRead)
        onRead(next);
    // The choice is made afresh under a new lock, since the hook may have changed the script. A
    // frame queued by the hook is served by this very read, even if the hook was told of a
    // failure.
    std::lock_guard lock(mutex_);
    ++readCount_;
    if (!reads_.empty()) {
        Read read = reads_.front();
        reads_.pop_front();
        // Only fresh frames are remembered. A read that delivers nothing hands out zeros and
        // leaves last_ as it was, so later repeats still show the last real frame.
        if (read.outcome.fresh())
            last_ = read.frame;
        frame = read.outcome.fresh() ? last_ : SampleFrame{};
        return read.outcome;
    }
    if (failing_) {
        frame = SampleFrame{};
        return *failing_;
    }
    frame = last_;
    return ReadOutcome{};
}

void FakeDeviceLink::queueChannels(int c1, int c2, int c3, int c4) {
    Read read;
    read.frame[ChannelPosition(1)] = c1;
    read.frame[ChannelPosition(2)] = c2;
    read.frame[ChannelPosition(3)] = c3;
    read.frame[ChannelPosition(4)] = c4;
    std::lock_guard lock(mutex_);
    reads_.push_back(read);
}

void FakeDeviceLink::queueFrame(const SampleFrame& frame) {
    Read read;
    read.frame = frame;
    std::lock_guard lock(mutex_);
    reads_.push_back(read);
}

void FakeDeviceLink::queueOutcome(ReadOutcome outcome, int times) {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < times; ++i)
        reads_.push_back(Read{SampleFrame{}, outcome});
}

void FakeDeviceLink::failFromNowOn(ReadOutcome outcome) {
    std::lock_guard lock(mutex_);
    failing_ = outcome;
}

void FakeDeviceLink::serveAgain() {
    std::lock_guard lock(mutex_);
    failing_.reset();
}

void FakeDeviceLink::setOnRead(std::function<void(const ReadOutcome& next)> onRead) {
    std::lock_guard lock(mutex_);
    onRead_ = std::move(onRead);
}

void FakeDeviceLink::setOnStart(std::function<void(FakeDeviceLink&)> onStart) {
    std::lock_guard lock(mutex_);
    onStart_ = std::move(onStart);
}

std::vector<std::string> FakeDeviceLink::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

int FakeDeviceLink::reads() const {
    std::lock_guard lock(mutex_);
    return readCount_;
}

void FakeDeviceLink::record(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

}  // namespace virelo::testing
