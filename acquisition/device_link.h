#pragma once

#include "common/sample_frame.h"

namespace virelo {

// How a read went: the frame holds samples the recorder delivered now, or it
// holds none, and why.
enum class ReadStatus {
    Fresh,       // delivered by the server for this read
    NothingNew,  // the server answered, but its source is silent
    Late,        // the server, alive, did not answer in time
    NotServed,   // no server serves the recorder
    ServerGone,  // the server's process died
    NoDevice,    // the device library has no command block
    InUse,       // another program drives the recorder
};

// Why a read delivered nothing, as far as the device can tell.
enum class DeviceProblem {
    None,
    ServerMissing,     // the server program is not where it was installed
    ServerNotStarted,  // it could not be started
    SourceFileMissing,
    SourceFileEmpty,
    SourceNotAFile,
    SourceNotARecording,
    SerialAbsent,
    BadSource,
    ServerGone,
    InUse,
    BlockNotOwn,
    SharedMemoryFull,  // no room in shared memory for the command block
};

struct ReadOutcome {
    ReadStatus status = ReadStatus::Fresh;
    DeviceProblem problem = DeviceProblem::None;

    bool fresh() const { return status == ReadStatus::Fresh; }
    // The recorder is there but has nothing now: wait for it.
    bool silent() const { return status == ReadStatus::NothingNew || status == ReadStatus::Late; }
};

// The program's road to the recorder: the six operations of the device
// library. Implementations serialise their calls, so they may be used from the
// sampling thread and the window alike.
class DeviceLink {
  public:
    virtual ~DeviceLink() = default;
    virtual void startDevice() = 0;
    virtual void stopDevice() = 0;
    virtual void ledOn() = 0;
    virtual void ledOff() = 0;
    virtual void setGain(int channel, int gainCode) = 0;
    // Reads one frame; the outcome says whether it holds delivered samples.
    virtual ReadOutcome readData(SampleFrame& frame) = 0;
};

// What the user is told when the recorder cannot deliver (Italian).
const char* DeviceProblemText(const ReadOutcome& outcome);

}  // namespace virelo
