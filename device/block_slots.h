#pragma once

// The layout of the command block shared by libvx310d and the VX310E
// server: every slot it uses, the commands and the values written there.

#include <cstddef>
#include <cstdint>

namespace vx310 {

// Every slot of the block, by number. Slots not named here are not used.
enum Slot : int {
    kCommandSlot = 0,    // the command; the server clears it when done
    kArgument1Slot = 1,  // the command's arguments, written first
    kArgument2Slot = 2,
    kFrameFirstSlot = 10,                  // slots 10..17 hold one frame
    kFrameMarkSlot = kFrameFirstSlot + 7,  // the server's mark of the frame
    // The server writes its process id here before it serves; the library
    // reads it to tell a slow server from a dead one.
    kServerPidSlot = 90,
    // Why no server serves: a DeviceProblem code (vx310d_api.h), written by
    // a server that cannot use its source or by one that could not be
    // started. StartDevice clears it.
    kServerProblemSlot = 91,
    // The handshake's published states (handshake.h).
    kServerStateSlot = 92,   // the server's PeerState
    kServerCpuSlot = 93,     // the server's processor (CpuTag)
    kLibraryStateSlot = 94,  // the library's PeerState
    kLibraryCpuSlot = 95,    // the processor of the thread that calls the library
    // Microseconds from the library's last answer to its next command,
    // saturated: how soon the program comes back.
    kLibraryPaceSlot = 96,
    kStatusSlot = 100,        // kServing while a server serves; kStopRequest
    kStartRequestSlot = 101,  // kStartRequest while a start is asked
    kStartClearSlot1 = 102,
    kStartClearSlot2 = 103,
    kSlotCount = 104,
};
constexpr int kFrameSlots = 8;
constexpr size_t kBlockBytes = kSlotCount * sizeof(int32_t);  // 416

static_assert(kFrameMarkSlot < kServerPidSlot && kLibraryPaceSlot < kStatusSlot &&
                  kStartClearSlot2 < kSlotCount,
              "every slot lies inside the block, none over another");
static_assert(kFrameFirstSlot + kFrameSlots <= kServerPidSlot, "a frame fits its slots");

enum Command : int32_t {
    kNoCommand = 0,
    kLedOn = 1,
    kLedOff = 2,
    kSetGain = 3,
    kReadFrame = 4,
};

// Values of the status and start slots.
constexpr int32_t kServing = 123;
constexpr int32_t kStopRequest = 333;
constexpr int32_t kStartRequest = 222;

// The server's mark of each frame it writes: a sample read now, or nothing
// new from its source (a silent serial line).
constexpr int32_t kFrameMarkFresh = 0;
constexpr int32_t kFrameMarkNothingNew = 1;

// How long a command may wait for the server before the library gives up on
// it. Far beyond any healthy answer (microseconds), short enough that a dead
// server never looks like a frozen program.
constexpr int kServerWaitBoundMs = 500;

}  // namespace vx310
