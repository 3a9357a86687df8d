#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>

#include "device/server/frame_source.h"
#include "device/shared_block.h"

namespace vx310 {

// What the server keeps of the commands it carried out.
struct ServerState {
    bool ledOn = false;
    std::array<int32_t, 4> gains{};  // gain code of channels 1..4, 0 until set
    uint64_t framesServed = 0;
    uint64_t silentReads = 0;  // reads answered with nothing new
    uint64_t ignoredCommands = 0;
};

struct ServeOptions {
    pid_t ownerPid = 0;  // leave when this process is gone (0: no owner)
    int idleWakeMs = 200;
};

enum class ServeEnd { StopRequested, OwnerGone, StoppedBeforeStart };

// Serves the block until slot 100 holds 333: writes 123 into slot 100, carries
// out each command found in slot 0 and clears slot 0. Waits without burning a
// core: a short spin, then a futex wait on slot 0. Trusts nothing in the
// block: an unknown command is cleared and ignored.
ServeEnd ServeCommands(SharedBlock& block, FrameSource& source, ServerState& state,
                       const ServeOptions& options);

}  // namespace vx310
