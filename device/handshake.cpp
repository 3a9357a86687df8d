/*
 * Implements the processor tag and the raw futex calls by which one process sleeps on a shared
 * slot until another wakes it.
 */
#include "device/handshake.h"

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

namespace vx310 {

int32_t CurrentCpuTag() {
    const int cpu = sched_getcpu();
    return cpu >= 0 ? cpu + 1 : 0;
}

void FutexWakeAll(int32_t* address) {
    syscall(SYS_futex, address, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

// Splits the relative timeout for the kernel: 1500000000 ns becomes 1 s and 500000000 ns.
void FutexWait(int32_t* address, int32_t expected, int64_t timeoutNs) {
    if (timeoutNs <= 0) {
        return;
    }
    struct timespec timeout {};
    timeout.tv_sec = static_cast<time_t>(timeoutNs / 1000000000);
    timeout.tv_nsec = static_cast<long>(timeoutNs % 1000000000);
    syscall(SYS_futex, address, FUTEX_WAIT, expected, &timeout, nullptr, 0);
}

}  // namespace vx310
