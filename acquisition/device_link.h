#pragma once

#include <array>
#include <cstdint>

namespace virelo {

// One read of the recorder: eight values; positions 2..5 hold channels 1..4
// (0..255), the others are not used.
using SampleFrame = std::array<int32_t, 8>;

// ChannelMap: channel 1..4 to its position in a SampleFrame.
constexpr int ChannelPosition(int channel) {
    return channel + 1;
}

// The program's road to the recorder: the six operations of the device
// library. Implementations serialise their calls, so they may be used from the
// sampling thread and the window alike.
class DeviceLink {
  public:
    virtual ~DeviceLink() = default;
    virtual void StartDevice() = 0;
    virtual void StopDevice() = 0;
    virtual void LEDon() = 0;
    virtual void LEDoff() = 0;
    virtual void SetGain(int channel, int gainCode) = 0;
    virtual void ReadData(SampleFrame& frame) = 0;
};

}  // namespace virelo
