#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "device/server/frame_source.h"

namespace vx310 {

// The source named by text, or why the server cannot serve it: a text that
// names no source, a replay file that is missing, not a plain file or
// without data, a serial device that cannot be opened. The simulation is
// served only when the text names it.
struct SourceChoice {
    std::unique_ptr<FrameSource> source;  // null when it cannot serve
    int32_t problem = 0;                  // a DeviceProblem code
    std::string reason;                   // for the server's log
};
SourceChoice MakeSource(const std::string& text);

}  // namespace vx310
