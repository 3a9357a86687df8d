// The cookie text of the update page: its URL decoding and the cookies read
// from the Set-Cookie header and from the page's script.

#include "update/version_cookie.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace virelo {
namespace {

struct TextCase {
    std::string input;
    std::string expected;
};

TEST(VersionCookieTest, DecodesPlusAndPercentEscapesOnly) {
    const TextCase cases[] = {
        {"ver%3D1.3", "ver=1.3"},
        {"ver%3d1.3", "ver=1.3"},
        {"a+b", "a b"},
        {"%41%62c", "Abc"},
        {"%2B", "+"},      // a decoded "+" stays a plus
        {"%2541", "%41"},  // decoded once, never twice
        {"ver%3D1.3%26x%3Dy", "ver=1.3&x=y"},
        {"100%", "100%"},  // a "%" at the end is kept
        {"ab%4", "ab%4"},  // a "%" with one character after it
        {"%zz1", "%zz1"},  // not hexadecimal
        {"%4g", "%4g"},
        {"", ""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(DecodeCookieText(c.input), c.expected) << c.input;
    }
    EXPECT_EQ(DecodeCookieText("1.3%00"), std::string("1.3\0", 4));
}

TEST(VersionCookieTest, ReadsTheCookiesOfASetCookieHeader) {
    const TextCase cases[] = {
        {"ver=1.3", "ver=1.3"},
        {"ver=1.3; Path=/; HttpOnly", "ver=1.3"},
        {"ver=1.3\nlang=it; Path=/", "ver=1.3; lang=it"},
        {"ver=1.2\nver=1.3", "ver=1.3"},  // the later one replaces the earlier
        {" ver = \"1.3\" ; Max-Age=60", "ver=1.3"},
        {"ver%3D1.3", "ver%3D1.3"},  // a cookie without a name keeps its text
        {"=ver%3D1.3", "ver%3D1.3"},
        {"info=ver%3D1.3%26lang%3Dit", "info=ver%3D1.3%26lang%3Dit"},
        {"=; Path=/", ""},
        {"ver=1.\x01"
         "3",
         ""},  // control characters: dropped
        {"", ""},
        {"\n\n", ""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(PageCookieText(c.input, ""), c.expected) << c.input;
    }
    std::string huge = "ver=1.3" + std::string(kMaxCookieBytes, '0');
    EXPECT_EQ(PageCookieText(huge + "\nlang=it", ""), "lang=it");
}

TEST(VersionCookieTest, ReadsStringAssignmentsToDocumentCookie) {
    const TextCase cases[] = {
        {"<script>document.cookie = \"ver=1.3; path=/\";</script>", "ver=1.3"},
        {"<script>document.cookie='ver%3D1.3'</script>", "ver%3D1.3"},
        {"document.cookie\n  =\n  `ver=1.3`", "ver=1.3"},
        {"document.cookie=\"lang=it\"; document.cookie=\"ver=1.3\";", "lang=it; ver=1.3"},
        {"document.cookie = \"a\\\"b=1\"", "a\"b=1"},
        {"if (document.cookie == \"ver=1.3\") {}", ""},  // a comparison
        {"var all = document.cookie;", ""},
        {"document.cookie = version;", ""},   // not a literal
        {"document.cookie = \"ver=1.3", ""},  // never closed
        {"document.cookie = \"ver=\n1.3\"", ""},
        {"<p>no script here</p>", ""},
        {"document.cookie", ""},
        {"document.cookie =", ""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(PageCookieText("", c.input), c.expected) << c.input;
    }
}

TEST(VersionCookieTest, ThePageScriptAddsToAndReplacesHeaderCookies) {
    EXPECT_EQ(PageCookieText("session=abc", "document.cookie=\"ver=1.3\""), "session=abc; ver=1.3");
    EXPECT_EQ(PageCookieText("ver=1.2", "document.cookie=\"ver=1.3\""), "ver=1.3");
    EXPECT_EQ(PageCookieText("ver=1.2", "<p>plain</p>"), "ver=1.2");

    // A page that sets thousands of names keeps the first ones; a cookie
    // already kept can still be replaced.
    std::string page;
    for (int i = 0; i < 5000; ++i)
        page += "document.cookie=\"n" + std::to_string(i) + "=1\";";
    std::string text = PageCookieText("ver=1.2", page + "document.cookie=\"ver=1.3\";");
    EXPECT_EQ(text.rfind("ver=1.3", 0), 0u) << text.substr(0, 40);
    EXPECT_EQ(std::count(text.begin(), text.end(), '='), static_cast<long>(kMaxCookies));
}

}  // namespace
}  // namespace virelo
