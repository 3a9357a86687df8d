#pragma once

// Recordings made for the overview's tests: any rate, any length, values
// from a function of the sample's tick.

#include <cstdint>
#include <functional>
#include <string>

#include "common/clock.h"

namespace virelo::testing {

// Writes a recording of `samples` samples at `rate` samples a second from
// start, channel c of sample i holding value(i, c); the samples of an
// unfinished last block go to its tail.
void WriteSyntheticRecording(const std::string& path, const LocalDateTime& start, double rate,
                             int64_t samples, const std::function<int(int64_t, int)>& value);

}  // namespace virelo::testing
