// Reading the published version and comparing it with the installed one.

#include "update/update_decision.h"

#include <gtest/gtest.h>

namespace virelo {
namespace {

TEST(UpdateDecisionTest, ReadsTheLeadingWholeNumberParts) {
    struct Case {
        std::string text;
        std::optional<std::vector<uint32_t>> parts;
        std::string read;
    };
    const Case cases[] = {
        {"1.3", std::vector<uint32_t>{1, 3}, "1.3"},
        {"1.10", std::vector<uint32_t>{1, 10}, "1.10"},
        {"  1.2 ", std::vector<uint32_t>{1, 2}, "1.2"},
        {"1.3; x=y", std::vector<uint32_t>{1, 3}, "1.3"},
        {"1.3.", std::vector<uint32_t>{1, 3}, "1.3"},
        {"1..3", std::vector<uint32_t>{1}, "1"},
        {"2", std::vector<uint32_t>{2}, "2"},
        {"01.3", std::vector<uint32_t>{1, 3}, "01.3"},
        {"1.3beta", std::vector<uint32_t>{1, 3}, "1.3"},
        {"999999999.1", std::vector<uint32_t>{999999999, 1}, "999999999.1"},
        {"1.2.3.4.5.6.7.8", std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}, "1.2.3.4.5.6.7.8"},
        {"1.2.3.4.5.6.7.8.9", std::nullopt, ""},
        {"1234567890.1", std::nullopt, ""},  // more than fits a part
        {"abc", std::nullopt, ""},
        {".5", std::nullopt, ""},
        {"v1.3", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        std::optional<Version> version = ParseVersion(c.text);
        ASSERT_EQ(version.has_value(), c.parts.has_value()) << c.text;
        if (version) {
            EXPECT_EQ(version->parts, *c.parts) << c.text;
            EXPECT_EQ(version->text, c.read) << c.text;
        }
    }
}

TEST(UpdateDecisionTest, ComparesPartByPartAsWholeNumbers) {
    struct Case {
        std::string a, b;
        int sign;
    };
    const Case cases[] = {
        {"1.10", "1.2", 1}, {"1.2", "1.10", -1}, {"1.2", "1.2.0", 0}, {"1.2.1", "1.2", 1},
        {"2", "1.99", 1},   {"1.3", "1.3", 0},   {"0.9", "1", -1},
    };
    for (const Case& c : cases) {
        int result = CompareVersions(*ParseVersion(c.a), *ParseVersion(c.b));
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " against " << c.b;
    }
}

TEST(UpdateDecisionTest, DecidesFromTheCookieTextAgainstTheInstalledVersion) {
    struct Case {
        std::string cookie;
        UpdateVerdict verdict;
        std::string published;
    };
    const Case cases[] = {
        {"ver=1.3", UpdateVerdict::Newer, "1.3"},
        {"ver=1.2", UpdateVerdict::UpToDate, "1.2"},
        {"ver=1.2.0", UpdateVerdict::UpToDate, "1.2.0"},
        {"ver=1.1", UpdateVerdict::UpToDate, "1.1"},
        {"ver=1.10", UpdateVerdict::Newer, "1.10"},  // not 1.1
        {"ver=1.2.1", UpdateVerdict::Newer, "1.2.1"},
        {"ver%3D1.3", UpdateVerdict::Newer, "1.3"},
        {"ver=+1.3", UpdateVerdict::Newer, "1.3"},  // "+" decodes to a space
        {"ver=1.3%00", UpdateVerdict::Newer, "1.3"},
        {"lang=it; ver=1.3; theme=dark", UpdateVerdict::Newer, "1.3"},
        {"info=ver%3D1.3%26lang%3Dit", UpdateVerdict::Newer, "1.3"},
        {"ver=ver%3D1.3", UpdateVerdict::Newer, "1.3"},
        {"server=9.9&ver=1.2", UpdateVerdict::UpToDate, "1.2"},  // "server=" is not "ver="
        {"ver=abc&ver=1.3", UpdateVerdict::Newer, "1.3"},
        {"server=9.9", UpdateVerdict::NoVersion, ""},
        {"ver=abc", UpdateVerdict::NoVersion, ""},
        {"ver=", UpdateVerdict::NoVersion, ""},
        {"lang=it", UpdateVerdict::NoVersion, ""},
        {"", UpdateVerdict::NoVersion, ""},
    };
    for (const Case& c : cases) {
        UpdateDecision decision = DecideUpdate(c.cookie, "1.2.0");
        EXPECT_EQ(decision.verdict, c.verdict) << c.cookie;
        EXPECT_EQ(decision.published, c.published) << c.cookie;
    }
    EXPECT_EQ(DecideUpdate("ver=1.3", "").verdict, UpdateVerdict::NoVersion);
}

}  // namespace
}  // namespace virelo
