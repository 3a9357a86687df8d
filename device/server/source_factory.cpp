#include "device/server/source_factory.h"

#include "device/server/replay_source.h"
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
        case SourceSpec::Kind::Replay: {
            std::string reason;
            if (auto replay = ReplaySource::Open(spec->path, &reason)) {
                return replay;
            }
            ServerLog("cannot replay '%s': %s; using the simulation", spec->path.c_str(),
                      reason.c_str());
            break;
        }
    }
    return std::make_unique<SimSource>(1);
}

}  // namespace vx310
