#pragma once

#include <cstddef>
#include <string_view>

namespace virelo {

// The length (1 to 4) of the well-formed UTF-8 sequence at the start of
// text, with its code point in *codePoint; 0 when the first byte begins no
// well-formed sequence (a stray continuation byte, an overlong form, a
// surrogate, a value beyond U+10FFFF, a cut sequence) or text is empty.
size_t DecodeUtf8(std::string_view text, char32_t* codePoint);

// Whether text is well-formed UTF-8 throughout.
bool IsValidUtf8(std::string_view text);

}  // namespace virelo
