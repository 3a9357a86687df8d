#pragma once

#include <string>
#include <string_view>

namespace virelo {

// Text from outside (a recording's comment, a serial line) made safe to
// print on a terminal as one line: control characters are written as escapes
// ("\n", "\r", "\t", "\xNN" for the other C0 controls and DEL, "\u0080" to
// "\u009F" for the C1 controls), and bytes that are not UTF-8 as "\xNN". So
// it can neither start a line of its own nor send a terminal a command.
// Printable characters, accented ones included, stay as they are.
std::string PrintableLine(std::string_view text);

}  // namespace virelo
