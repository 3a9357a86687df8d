#pragma once

// The public face of libvx310d: its six operations, as a program that loads
// the library by file name binds them, and what a read tells about the frame
// it delivered. Nothing else of the library is visible to the program.

#include <cstdint>

namespace vx310 {

using StartDeviceFunction = void (*)();
using StopDeviceFunction = void (*)();
using LedFunction = void (*)();
using SetGainFunction = void (*)(int32_t channel, int32_t gainCode);
using ReadDataFunction = void (*)(int32_t* frame);

// ReadData copies the frame slots; the two frame positions that carry no
// channel then tell how the read went: position 7 its status, position 6
// (when the frame holds no sample) why.
constexpr int kFrameStatusPosition = 7;
constexpr int kFrameProblemPosition = 6;
// Position 0 carries how many samples a second the server's source delivers,
// in hundredths, as measured (a serial board's lines); 0 when it delivers one
// for every read or the pace is not known yet.
constexpr int kFrameLineRatePosition = 0;

constexpr int32_t kFrameStatusMark = 0x56580000;  // "VX" in the high half
enum FrameStatus : int32_t {
    kFrameFresh = kFrameStatusMark | 1,       // a sample read by the server for this read
    kFrameNotServed = kFrameStatusMark | 2,   // no server serves the block
    kFrameLate = kFrameStatusMark | 3,        // the server, alive, did not answer in time
    kFrameNoBlock = kFrameStatusMark | 4,     // the library has no command block
    kFrameNothingNew = kFrameStatusMark | 5,  // the server answered: its source is silent
    kFrameServerGone = kFrameStatusMark | 6,  // the server's process is gone
    kFrameInUse = kFrameStatusMark | 7,       // another program drives this recorder
};

// Why a frame holds no sample.
enum DeviceProblem : int32_t {
    kProblemNone = 0,
    kProblemServerMissing = 1,         // VX310E is not where it was installed
    kProblemServerNotStarted = 2,      // VX310E could not be started
    kProblemSourceFileMissing = 3,     // replay: the file cannot be opened
    kProblemSourceFileEmpty = 4,       // replay: the file holds no data record
    kProblemSerialAbsent = 5,          // serial: the device cannot be opened
    kProblemBadSource = 6,             // the source text names no source
    kProblemServerGone = 7,            // the server died while serving
    kProblemInUse = 8,                 // another program drives this recorder
    kProblemBlockNotOwn = 9,           // the block belongs to another user
    kProblemSourceNotAFile = 10,       // replay: a pipe, a folder or a device
    kProblemSourceNotARecording = 11,  // replay: the file's header is not a recording's
    kProblemSharedMemoryFull = 12,     // no room in shared memory for the block
};

}  // namespace vx310
