/*
 * Turns a source text into a ready source object, or into a problem code with a reason for the
 * log. The text is parsed first, and the kind it names decides which class is built. Each failing
 * path leaves the source null; none falls back to the simulation.
 */
#include "device/server/source_factory.h"

#include "device/server/replay_source.h"
#include "device/server/serial_source.h"
#include "device/server/sim_source.h"
#include "device/server/source_text.h"
#include "device/vx310d_api.h"

namespace vx310 {

SourceChoice MakeSource(const std::string& text) {
    SourceChoice choice;
    auto spec = ParseSourceSpec(text);
    if (!spec) {
        choice.problem = kProblemBadSource;
        choice.reason = "'" + text + "' names no source";
        return choice;
    }
    switch (spec->kind) {
        case SourceSpec::Kind::Simulated:
            choice.source = std::make_unique<SimSource>(spec->seed, spec->events);
            break;
        case SourceSpec::Kind::Serial:
            // Tried before the source is built, so that a device that cannot be opened is reported
            // as a problem of its own.
            if (!SerialSource::CanOpen(spec->path)) {
                choice.problem = kProblemSerialAbsent;
                choice.reason = "cannot open the serial device " + spec->path;
                break;
            }
            choice.source = std::make_unique<SerialSource>(spec->path, spec->baud);
            break;
        case SourceSpec::Kind::Replay: {
            std::string reason;
            int32_t problem = kProblemNone;
            choice.source = ReplaySource::Open(spec->path, &reason, &problem);
            // A null result is the sign of failure; only then are the problem and reason filled in
            // by Open passed on.
            if (!choice.source) {
                choice.problem = problem;
                choice.reason = "cannot replay '" + spec->path + "': " + reason;
            }
            break;
        }
    }
    return choice;
}

}  // namespace vx310
