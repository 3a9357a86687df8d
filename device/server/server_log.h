#pragma once

namespace vx310 {

// The server's log: one line per event on standard error, prefixed "VX310E: ".
void ServerLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A routine line, or a problem the program that started the server tells
// its user itself: written like ServerLog when the server runs on its own
// (started by hand) or VX310E_VERBOSE is set; a server a program started
// (VX310E_OWNER_PID set) keeps them to itself, so that the program's own
// output is not interleaved with them on every run.
void ServerNote(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vx310
