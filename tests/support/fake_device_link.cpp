#include "tests/support/fake_device_link.h"

namespace virelo::testing {

void FakeDeviceLink::SetGain(int channel, int gainCode) {
    record("SetGain " + std::to_string(channel) + " " + std::to_string(gainCode));
}

ReadStatus FakeDeviceLink::ReadData(SampleFrame& frame) {
    std::lock_guard lock(mutex_);
    ++reads_;
    if (!frames_.empty()) {
        last_ = frames_.front();
        frames_.pop_front();
    }
    frame = last_;
    return ReadStatus::Fresh;
}

void FakeDeviceLink::queueChannels(int c1, int c2, int c3, int c4) {
    SampleFrame frame{};
    frame[ChannelPosition(1)] = c1;
    frame[ChannelPosition(2)] = c2;
    frame[ChannelPosition(3)] = c3;
    frame[ChannelPosition(4)] = c4;
    std::lock_guard lock(mutex_);
    frames_.push_back(frame);
}

std::vector<std::string> FakeDeviceLink::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

int FakeDeviceLink::reads() const {
    std::lock_guard lock(mutex_);
    return reads_;
}

void FakeDeviceLink::record(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

}  // namespace virelo::testing
