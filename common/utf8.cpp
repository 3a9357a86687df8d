/*
 * Decodes one UTF-8 sequence at a time and validates a whole text by decoding it piece by piece
 * until it is used up or a sequence is refused.
 */
#include "common/utf8.h"

#include <cstdint>

namespace virelo {

size_t DecodeUtf8(std::string_view text, char32_t* codePoint) {
    if (text.empty())
        return 0;
    auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(0);
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    size_t length = 0;
    char32_t value = 0;
    // The least value that needs this length; a smaller one is an overlong form, as E0 80 80,
    // which decodes to 0, below 0x800.
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (byte(i) & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *codePoint = value;
    return length;
}

bool IsValidUtf8(std::string_view text) {
    while (!text.empty()) {
        char32_t ignored = 0;
        const size_t length = DecodeUtf8(text, &ignored);
        if (length == 0)
            return false;
        text.remove_prefix(length);
    }
    return true;
}

}  // namespace virelo
