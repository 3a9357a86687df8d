#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "acquisition/device_link.h"

namespace virelo::testing {

// A device link that records every call ("SetGain 1 5", "StartDevice", ...)
// and serves frames from a queue (then repeats the last one, or zeros).
class FakeDeviceLink final : public DeviceLink {
  public:
    void StartDevice() override { record("StartDevice"); }
    void StopDevice() override { record("StopDevice"); }
    void LEDon() override { record("LEDon"); }
    void LEDoff() override { record("LEDoff"); }
    void SetGain(int channel, int gainCode) override;
    ReadStatus ReadData(SampleFrame& frame) override;

    // Queues a frame with channels 1..4 set to the given values.
    void queueChannels(int c1, int c2, int c3, int c4);
    // Every call but ReadData, in order.
    std::vector<std::string> calls() const;
    int reads() const;

  private:
    void record(std::string call);

    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::deque<SampleFrame> frames_;
    SampleFrame last_{};
    int reads_ = 0;
};

}  // namespace virelo::testing
