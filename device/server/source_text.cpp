/*
 * Finds the text that selects the server's source and splits it into a kind and its settings.
 * ChooseSourceText looks in the environment, then in the configuration file, then takes a built-in
 * default; ParseSourceSpec cuts the text at its first colon and leaves the defaults of SourceSpec
 * for what is not given. Choosing does not validate: a bad text is returned as it stands and
 * refused only when parsed.
 */
#include "device/server/source_text.h"

#include <cstdlib>
#include <fstream>

namespace vx310 {
namespace {

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::optional<uint64_t> ParseWhole(const std::string& text) {
    // Nineteen digits always fit 64 unsigned bits, so stoull cannot throw for range; the digit
    // test also bars the signs and leading spaces that stoull would accept.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        text.size() > 19) {
        return std::nullopt;
    }
    return std::stoull(text);
}

}  // namespace

std::optional<SourceSpec> ParseSourceSpec(const std::string& raw) {
    std::string text = Trim(raw);
    SourceSpec spec;
    if (text == "sim") {
        return spec;
    }
    size_t colon = text.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    std::string kind = text.substr(0, colon);
    std::string rest = text.substr(colon + 1);
    if (kind == "sim") {
        const std::string eventsSuffix = ":events";
        // The suffix must follow something: "7:events" leaves the seed 7, while ":events" alone is
        // kept whole and then fails as a number.
        if (rest.size() > eventsSuffix.size() &&
            rest.compare(rest.size() - eventsSuffix.size(), eventsSuffix.size(), eventsSuffix) ==
                0) {
            spec.events = true;
            rest.resize(rest.size() - eventsSuffix.size());
        }
        auto seed = ParseWhole(rest);
        if (!seed)
            return std::nullopt;
        spec.seed = *seed;
        return spec;
    }
    if (kind == "serial") {
        spec.kind = SourceSpec::Kind::Serial;
        // The last '@' splits off the speed, so "/dev/a@b@19200" gives the path "/dev/a@b" and
        // 19200. A path containing '@' therefore needs a speed after it. The upper limit keeps the
        // cast to int in range.
        size_t at = rest.rfind('@');
        if (at != std::string::npos) {
            auto baud = ParseWhole(rest.substr(at + 1));
            if (!baud || *baud == 0 || *baud > 4000000)
                return std::nullopt;
            spec.baud = static_cast<int>(*baud);
            rest = rest.substr(0, at);
        }
        if (rest.empty())
            return std::nullopt;
        spec.path = rest;
        return spec;
    }
    if (kind == "replay") {
        if (rest.empty())
            return std::nullopt;
        spec.kind = SourceSpec::Kind::Replay;
        spec.path = rest;
        return spec;
    }
    return std::nullopt;
}

std::string ChooseSourceText(const std::string& configFolder) {
    if (const char* env = std::getenv(kSourceVariable); env != nullptr && *env != '\0') {
        return env;
    }
    std::ifstream file(configFolder + "/" + kConfigFile);
    std::string line;
    while (std::getline(file, line)) {
        line = Trim(line.substr(0, line.find('#')));
        if (line.empty())
            continue;
        if (line.rfind("source", 0) == 0) {
            size_t eq = line.find('=');
            // 6 is the length of "source"; only blanks may stand between it and '='. "source =
            // sim:3" gives "sim:3", whereas "sources = x" is returned as a whole line.
            if (eq != std::string::npos && Trim(line.substr(6, eq - 6)).empty()) {
                return Trim(line.substr(eq + 1));
            }
        }
        return line;
    }
    return "sim";
}

}  // namespace vx310
