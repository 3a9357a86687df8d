#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vx310 {

// The server's source, named by one text: "sim", "sim:SEED",
// "sim:SEED:events" (the simulation with electrical events of known shape),
// "serial:DEVICE", "serial:DEVICE@BAUD" or "replay:FILE".
struct SourceSpec {
    enum class Kind { Simulated, Serial, Replay };
    Kind kind = Kind::Simulated;
    uint64_t seed = 1;
    bool events = false;  // the simulation adds its known events
    std::string path;     // serial device or recording file
    int baud = 9600;
};

// Returns nothing when the text names no valid source.
std::optional<SourceSpec> ParseSourceSpec(const std::string& text);

// The source text the server should use: the environment variable
// VX310E_SOURCE, else the first setting line of the file VX310E.conf in
// configFolder ("source = TEXT" or just "TEXT"; '#' starts a comment),
// else "sim".
std::string ChooseSourceText(const std::string& configFolder);

constexpr const char* kSourceVariable = "VX310E_SOURCE";
constexpr const char* kConfigFile = "VX310E.conf";

}  // namespace vx310
