#pragma once

namespace vx310 {

// The server's log: one line per event on standard error, prefixed "VX310E: ".
void ServerLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vx310
