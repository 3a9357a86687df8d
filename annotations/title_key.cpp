#include "annotations/title_key.h"

#include "common/codepage.h"

#include <array>

#include "annotations/ascii_case.h"

namespace virelo {

namespace {

struct Replacement {
    char32_t from;
    char32_t to;
};

constexpr std::array<Replacement, 11> kReplacements = {{
    {0x017F, 's'},     // long s
    {0x212A, 'k'},     // Kelvin sign
    {0x00C0, 0x00E0},  // À
    {0x00C8, 0x00E8},  // È
    {0x00C9, 0x00E9},  // É
    {0x00CC, 0x00EC},  // Ì
    {0x00CD, 0x00ED},  // Í
    {0x00D2, 0x00F2},  // Ò
    {0x00D3, 0x00F3},  // Ó
    {0x00D9, 0x00F9},  // Ù
    {0x00DA, 0x00FA},  // Ú
}};

// A Latin-1 character (U+0080 to U+00FF) that the key gives one form to
// whatever its case: no other character folds to it (signs, and letters
// without case), or it is the folding of a replaced capital. The micro sign
// folds to Greek mu and is not one.
bool IsStableLatin1(char32_t c) {
    if (c == 0x00B5) {
        return false;
    }
    if (c < 0x00C0 || c == 0x00D7 || c == 0x00F7) {
        return true;
    }
    for (const Replacement& r : kReplacements) {
        if (r.to == c) {
            return true;
        }
    }
    return false;
}

std::string BuildExpression() {
    std::string expression = "NomeFile";
    for (const Replacement& r : kReplacements) {
        expression =
            "replace(" + expression + ", '" + EncodeUtf8(r.from) + "', '" + EncodeUtf8(r.to) + "')";
    }
    return expression + " COLLATE NOCASE";
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

const std::string& TitleKeyExpression() {
    static const std::string expression = BuildExpression();
    return expression;
}

std::string TitleKeyOf(std::string_view title) {
    std::string key(title);
    for (const Replacement& r : kReplacements) {
        ReplaceAll(key, EncodeUtf8(r.from), EncodeUtf8(r.to));
    }
    return AsciiLower(key);
}

std::size_t StableKeyLength(std::string_view key) {
    std::size_t length = 0;
    while (length < key.size()) {
        auto lead = static_cast<unsigned char>(key[length]);
        if (lead < 0x80) {
            length += 1;
            continue;
        }
        // U+0080 to U+00FF are C2 or C3 and one continuation byte.
        if ((lead != 0xC2 && lead != 0xC3) || length + 1 >= key.size()) {
            break;
        }
        auto next = static_cast<unsigned char>(key[length + 1]);
        if ((next & 0xC0) != 0x80 || !IsStableLatin1(((lead & 0x1F) << 6) | (next & 0x3F))) {
            break;
        }
        length += 2;
    }
    return length;
}

}  // namespace virelo
