#pragma once

#include <string>
#include <string_view>

namespace virelo {

// Recording files, exports and the colour file hold Windows-1252 bytes; the
// program works in UTF-8. Characters that Windows-1252 cannot hold become '?'.
std::string Utf8ToCp1252(std::string_view utf8);

// Every byte maps to a character: the five bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 control characters
// of the same number, as the Windows conversion does.
std::string Cp1252ToUtf8(std::string_view cp1252);

// One Unicode code point as UTF-8 bytes.
std::string EncodeUtf8(char32_t c);

}  // namespace virelo
