#pragma once

#include <sys/types.h>

namespace vx310 {

// Whether process pid has ended: there is no such process, or it is a
// zombie nobody has reaped yet. A process whose state cannot be read (or
// that may not be signalled) counts as running.
bool ProcessGone(pid_t pid);

}  // namespace vx310
