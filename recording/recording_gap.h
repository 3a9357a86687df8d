#pragma once

#include <cstdint>
#include <string>

namespace virelo {

// A run of ticks a recording holds no samples for (the recorder was silent,
// or the program could not keep up): they are missing, never made up. The
// gap lies before the sample at `position` of data record `record`.
struct RecordingGap {
    int64_t record = 0;
    int position = 0;  // 1..512
    int64_t missingSamples = 0;
    // The recording's clock ("yyyy-mm-ddThh:mm:ss.mmm") at the first and
    // the last missing tick.
    std::string start;
    std::string end;
};

}  // namespace virelo
