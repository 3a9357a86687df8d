#pragma once

#include <cstdint>

#include "common/sample_frame.h"
#include "common/status.h"

namespace virelo {

// One step of a running loop: the four samples it takes, and the record a
// mark set on it belongs to (playback: the record the samples come from;
// live: the last record the recorder wrote, 0 when nothing is recorded).
// Live steps carry the time of their tick, from the session's first tick.
// A step after ticks that brought no sample (a silent recorder, a gap in a
// recording) says how many are missing before it: the traces break there.
struct SampleStep {
    SampleFrame frame{};
    int64_t record = 0;
    int64_t timeNs = 0;
    int64_t missingBefore = 0;
};

// Whoever takes the steps of a loop, in order: the screen pager and its
// drawing, the recorder while it records. A failure ends the loop (a
// recording that can no longer be written), with its message for the user.
class StepSink {
  public:
    virtual ~StepSink() = default;
    virtual Status takeStep(const SampleStep& step) = 0;
};

}  // namespace virelo
