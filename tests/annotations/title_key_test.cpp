// The index key must give equal keys to every pair of characters that case
// folding makes equal, wherever it calls a character stable; checked against
// Qt's folding for every Unicode code point.

#include <gtest/gtest.h>

#include <QChar>
#include <map>
#include <string>
#include <vector>

#include "annotations/title_key.h"

namespace virelo {
namespace {

// (QString::fromUcs4 would drop U+FEFF as a byte order mark.)
std::string Utf8(char32_t c) {
    std::string text;
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    return text;
}

bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

TEST(TitleKey, CharactersThatFoldAlikeHaveOneKeyWhereverTheKeyCallsThemStable) {
    std::map<char32_t, std::vector<char32_t>> byFolding;
    for (char32_t c = 1; c < 0x110000; ++c) {
        if (!IsSurrogate(c)) {
            byFolding[QChar::toCaseFolded(c)].push_back(c);
        }
    }
    int stableCharacters = 0;
    for (const auto& [folding, members] : byFolding) {
        for (char32_t c : members) {
            const std::string key = TitleKeyOf(Utf8(c));
            if (StableKeyLength(key) != key.size()) {
                continue;
            }
            ++stableCharacters;
            for (char32_t other : members) {
                EXPECT_EQ(TitleKeyOf(Utf8(other)), key)
                    << std::hex << "U+" << static_cast<unsigned>(c) << " and U+"
                    << static_cast<unsigned>(other) << " fold alike";
            }
        }
    }
    // ASCII; the Latin-1 signs but the micro sign; the nine Italian accented
    // letters in both cases; long s and the Kelvin sign.
    EXPECT_EQ(stableCharacters, 127 + (64 - 1 + 2) + 9 * 2 + 2);
}

TEST(TitleKey, ItalianTitlesAreStableToTheirEnd) {
    for (const char* title :
         {"Città è più perché così.txt", "ÀÈÉÌÍÒÓÙÚ àèéìíòóùú.TXT", "l'orto n°3 ½×2.txt"}) {
        const std::string key = TitleKeyOf(title);
        EXPECT_EQ(StableKeyLength(key), key.size()) << title;
    }
    EXPECT_EQ(TitleKeyOf("Misura È.TXT"), "misura è.txt");
}

TEST(TitleKey, OtherLettersEndTheStablePart) {
    struct Case {
        const char* title;
        std::size_t stableBytes;
    };
    const Case cases[] = {
        {"Über.txt", 0},
        {"prova Ç.txt", 6},
        {"prova \u00B5V.txt", 6},        // micro sign
        {"prova \u03A9.txt", 6},         // Greek
        {"prova \xFF.txt", 6},           // not UTF-8
        {"prova \u212A\u017F.txt", 12},  // Kelvin sign and long s become k and s
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StableKeyLength(TitleKeyOf(c.title)), c.stableBytes) << c.title;
    }
}

}  // namespace
}  // namespace virelo
