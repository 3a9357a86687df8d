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

// ReadData copies the eight frame slots; frame position 7, which carries no
// channel, then holds the read's status: whether the server delivered the
// frame now, and if not, why not.
constexpr int kFrameStatusPosition = 7;
constexpr int32_t kFrameStatusMark = 0x56580000;  // "VX" in the high half
enum FrameStatus : int32_t {
    kFrameFresh = kFrameStatusMark | 1,      // read by the server for this command
    kFrameNotServed = kFrameStatusMark | 2,  // no server serves the block
    kFrameLate = kFrameStatusMark | 3,       // the server did not answer in time
    kFrameNoBlock = kFrameStatusMark | 4,    // the library has no command block
};

}  // namespace vx310
