// Text from outside printed on a terminal: one line, no commands.

#include <gtest/gtest.h>

#include <string>

#include "common/printable_text.h"
#include "common/utf8.h"

namespace virelo {
namespace {

TEST(PrintableLine, EscapesControlsAndStrayBytesAndKeepsText) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"vaso 2, caffè €", "vaso 2, caffè €"},
        {"a\nb\r\nc\td", "a\\nb\\r\\nc\\td"},
        {std::string("\0\x1b[2J\x7f", 6), "\\x00\\x1B[2J\\x7F"},
        {"\xc2\x9b"
         "31m",
         "\\u009B31m"},  // C1 CSI, as UTF-8
        {"\x9b"
         "31m\xff",
         "\\x9B31m\\xFF"},                         // bytes that are no UTF-8
        {"\xe2\x82", "\\xE2\\x82"},                // a cut sequence
        {"\xc0\xaf", "\\xC0\\xAF"},                // an overlong '/'
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},       // a surrogate
        {"\xf0\x9f\x8c\xb1", "\xf0\x9f\x8c\xb1"},  // a seedling stays
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrintableLine(c.text), c.shown) << c.shown;
    }
}

TEST(Utf8, TellsWellFormedTextFromOtherBytes) {
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_TRUE(IsValidUtf8("prova è.txt"));
    EXPECT_FALSE(IsValidUtf8("prova\xe8.txt"));     // Latin-1 è
    EXPECT_FALSE(IsValidUtf8("\xf4\x90\x80\x80"));  // beyond U+10FFFF
}

}  // namespace
}  // namespace virelo
