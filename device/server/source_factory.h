#pragma once

#include <memory>
#include <string>

#include "device/server/frame_source.h"

namespace vx310 {

// Builds the source named by text. A text that names no valid source, or a
// source that cannot serve, is logged and replaced by the simulation.
std::unique_ptr<FrameSource> MakeSource(const std::string& text);

}  // namespace vx310
