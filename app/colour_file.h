#pragma once

#include <cstdint>
#include <string>

#include "common/status.h"

namespace virelo {

// The two trace colours (&H00BBGGRR&) and their file "Virelo_conf.txt" in the
// program's folder: two lines, each " <colour>", spaces up to column 14, the
// label from column 15, CR LF.
struct TraceColours {
    static constexpr uint32_t kDefaultRipple = 65535;   // yellow
    static constexpr uint32_t kDefaultTide = 16777215;  // white
    uint32_t ripple = kDefaultRipple;
    uint32_t tide = kDefaultTide;
};

constexpr const char* kColourFileName = "Virelo_conf.txt";

// The colours of the file in folder; a missing file, line or number leaves
// that colour at its default.
TraceColours ReadColourFile(const std::string& folder);

// Rewrites the file whole.
Status WriteColourFile(const std::string& folder, const TraceColours& colours);

// One line of the file, without its line end.
std::string ColourFileLine(uint32_t colour, const std::string& label);

}  // namespace virelo
