#include "app/colour_file.h"

#include <fstream>
#include <optional>

#include "recording/file_io.h"
#include "recording/output_file.h"

namespace virelo {
namespace {

// The first number of a line: leading spaces skipped, it ends at the first
// space, comma or line end.
std::optional<uint32_t> FirstNumber(const std::string& line) {
    size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos)
        return std::nullopt;
    size_t end = line.find_first_of(" ,\r\n", start);
    std::string digits = line.substr(start, end == std::string::npos ? end : end - start);
    if (digits.empty() || digits.size() > 10 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    unsigned long long value = std::stoull(digits);
    if (value > 0xFFFFFFu)
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

}  // namespace

TraceColours ReadColourFile(const std::string& folder) {
    TraceColours colours;
    std::ifstream file(folder + "/" + kColourFileName, std::ios::binary);
    std::string line;
    if (std::getline(file, line)) {
        if (auto ripple = FirstNumber(line))
            colours.ripple = *ripple;
        if (std::getline(file, line)) {
            if (auto tide = FirstNumber(line))
                colours.tide = *tide;
        }
    }
    return colours;
}

std::string ColourFileLine(uint32_t colour, const std::string& label) {
    std::string line = " " + std::to_string(colour) + " ";
    if (line.size() < 14)
        line.append(14 - line.size(), ' ');
    return line + label;
}

Status WriteColourFile(const std::string& folder, const TraceColours& colours) {
    const std::string path = folder + "/" + kColourFileName;
    const std::string text = ColourFileLine(colours.ripple, "colore increspatura") + "\r\n" +
                             ColourFileLine(colours.tide, "colore marea") + "\r\n";
    // Written beside the old file and put in its place when complete: a full
    // disk never leaves half a file, and a link of that name is replaced,
    // never written through.
    OutputFile file;
    Status status = file.create(path);
    if (status.ok())
        status = WriteAllAt(file.fd(), text.data(), text.size(), 0, path);
    if (status.ok())
        status = file.publish(ReplacePolicy::ReplaceExisting);
    if (!status.ok()) {
        const std::string why =
            status.systemError() != 0 ? SystemErrorText(status.systemError()) : status.message();
        return Status::Failure("Impossibile scrivere il file dei colori " + path + ": " + why,
                               status.systemError());
    }
    return {};
}

}  // namespace virelo
