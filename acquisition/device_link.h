#pragma once

#include "common/sample_frame.h"

namespace virelo {

// How a read went: the frame holds samples the recorder delivered now, or
// it holds none.
enum class ReadStatus {
    Fresh,      // delivered by the server for this read
    NotServed,  // no server serves the recorder
    Late,       // the server did not answer in time
    NoDevice,   // the device library has no command block
};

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
    // Reads one frame; the status says whether it holds delivered samples.
    virtual ReadStatus ReadData(SampleFrame& frame) = 0;
};

}  // namespace virelo
