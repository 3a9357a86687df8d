// The index key must give equal keys to every pair of characters that case
// folding makes equal, wherever it calls a character stable; checked against
// Qt's folding for every Unicode code point.

#include <gtest/gtest.h>

#include <QChar>
#include <map>
#include <string>
#include <vector>

#include "annotations/title_key.h"
#include "common/codepage.h"

namespace virelo {
namespace {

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
            const std::string key = TitleKeyOf(EncodeUtf8(c));
            if (StableKeyLength(key) != key.size()) {
                continue;
            }
            ++stableCharacters;
            for (char32_t other : members) {
                EXPECT_EQ(TitleKeyOf(EncodeUtf8(other)), key)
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
