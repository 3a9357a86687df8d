#include "device/server/source_factory.h"

#include "device/server/serial_source.h"
#include "device/server/server_log.h"
#include "device/server/sim_source.h"
#include "device/server/source_spec.h"

namespace vx310 {

std::unique_ptr<FrameSource> MakeSource(const std::string& text) {
    auto spec = ParseSourceSpec(text);
    if (!spec) {
        ServerLog("bad source '%s'; using the simulation", text.c_str());
        return std::make_unique<SimSource>(1);
    }
    switch (spec->kind) {
        case SourceSpec::Kind::Simulated:
            return std::make_unique<SimSource>(spec->seed);
        case SourceSpec::Kind::Serial:
            return std::make_unique<SerialSource>(spec->path, spec->baud);
        case SourceSpec::Kind::Replay:
            break;
    }
    ServerLog("replay source not available in this build; using the simulation");
    return std::make_unique<SimSource>(1);
}

}  // namespace vx310
