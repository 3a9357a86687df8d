#pragma once

#include "device/block.h"

namespace vx310 {

// The library's block: created or opened when the library is loaded into a
// process, released when it is unloaded. Null when it could not be created.
SharedBlock* LibraryBlock();

// Starts the server program without waiting for it. Returns false when it
// could not be started; nothing is reported, as the protocol wants.
bool LaunchServer();

}  // namespace vx310
