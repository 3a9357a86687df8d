#pragma once

#include <string>

#include "device/shared_block.h"

namespace vx310 {

// The library's block: created or opened when the library is loaded into a
// process, released when it is unloaded. Null when it could not be created.
SharedBlock* LibraryBlock();
// Why there is no block (a DeviceProblem code).
int32_t BlockProblem();

// Whether this process drives the recorder: the first program to load the
// library on a block takes its program lock; another one finds it held and
// leaves the recorder alone. Tries again when the lock is not held yet.
bool DrivesRecorder();

// Starts the server program without waiting for it. Returns a DeviceProblem
// code: none, or why it could not be started.
int32_t LaunchServer();

// The server's lock object is left behind by a server that was killed:
// removes its name when nobody holds it.
void RemoveDeadServerLock();

}  // namespace vx310
