/*
 * Walks through the text one UTF-8 character at a time and either copies it or writes an escape in
 * its place.
 */
#include "common/printable_text.h"

#include <cstdint>
#include <cstdio>

#include "common/utf8.h"

namespace virelo {
namespace {

void AppendHex(std::string& out, const char* format, unsigned value) {
    char escape[8];
    std::snprintf(escape, sizeof escape, format, value);
    out += escape;
}

}  // namespace

std::string PrintableLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        char32_t c = 0;
        const size_t length = DecodeUtf8(text.substr(at), &c);
        if (length == 0) {
            // A byte that does not decode is passed alone, so decoding resumes at the next one.
            // Without the cast, a signed char from 0x80 up would print as a long negative pattern
            // such as FFFFFFE9.
            AppendHex(line, "\\x%02X", static_cast<uint8_t>(text[at]));
            ++at;
            continue;
        }
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else if (c == '\t') {
            line += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            AppendHex(line, "\\x%02X", static_cast<unsigned>(c));
        } else if (c >= 0x80 && c <= 0x9F) {
            AppendHex(line, "\\u%04X", static_cast<unsigned>(c));
        } else {
            line.append(text.substr(at, length));
        }
        at += length;
    }
    return line;
}

}  // namespace virelo
