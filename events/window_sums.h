#pragma once

#include <cstdint>

namespace virelo {

// Searches over the sums of windows of a signal, read off its running sums:
// window i sums to ends[i] - starts[i] (both running sums, the window's end
// and start). Each window's sum must fit in 32 bits with its sign; four
// windows are compared at a time where the processor can.

// The first of windows first..last with the highest sum.
int64_t FirstHighestWindow(const int64_t* ends, const int64_t* starts, int64_t first, int64_t last);

// The first of windows from, from + step, ... (step 1 or -1) before `end`
// whose sum is below limit; end for none.
int64_t FirstWindowBelow(const int64_t* ends, const int64_t* starts, int64_t from, int64_t end,
                         int step, int64_t limit);

}  // namespace virelo
