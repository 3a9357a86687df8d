/*
 * Reads a version out of a cookie's text and weighs it against the installed one. DecideUpdate
 * decodes the whole text first, then walks it part by part; VersionOfPart looks for the key in a
 * part and hands what follows to ParseVersion, and the first version read ends the walk.
 * CompareVersions then gives the verdict. Nothing is kept between calls, and text without a
 * readable version ends as NoVersion.
 */
#include "update/update_decision.h"

#include <algorithm>

#include "update/version_cookie.h"

namespace virelo {
namespace {

constexpr size_t kMaxPartDigits = 9;
constexpr size_t kMaxParts = 8;
constexpr std::string_view kVersionKey = "ver=";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The version a part of the cookie text names: the text after a "ver=" that
// starts the part (leading spaces dropped) or follows a cookie's name and
// "=" ("info=ver=1.3"), but not one inside a longer name ("server=").
std::optional<Version> VersionOfPart(std::string_view part) {
    while (!part.empty() && part.front() == ' ')
        part.remove_prefix(1);
    for (size_t at = part.find(kVersionKey); at != std::string_view::npos;
         at = part.find(kVersionKey, at + 1)) {
        if (at > 0 && part[at - 1] != '=')
            continue;
        // A key with nothing readable after it does not end the search: "ver=ver=1.3" fails at 0
        // and is read at 4.
        if (std::optional<Version> version = ParseVersion(part.substr(at + kVersionKey.size())))
            return version;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Version> ParseVersion(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    Version version;
    size_t start = i;
    size_t end = i;
    while (i < text.size() && IsDigit(text[i])) {
        size_t digits = i;
        uint32_t value = 0;
        while (i < text.size() && IsDigit(text[i])) {
            // Tested before the tenth digit is added, so value stays at 999,999,999 or less and
            // cannot wrap in 32 bits.
            if (i - digits == kMaxPartDigits)
                return std::nullopt;
            value = value * 10 + static_cast<uint32_t>(text[i] - '0');
            ++i;
        }
        if (version.parts.size() == kMaxParts)
            return std::nullopt;
        version.parts.push_back(value);
        // Marks the place after the last digit taken, so "1.3.x" keeps the text "1.3".
        end = i;
        // A dot belongs to the version only when a digit follows it.
        if (i + 1 < text.size() && text[i] == '.' && IsDigit(text[i + 1]))
            ++i;
        else
            break;
    }
    if (version.parts.empty())
        return std::nullopt;
    version.text = std::string(text.substr(start, end - start));
    return version;
}

int CompareVersions(const Version& a, const Version& b) {
    size_t count = std::max(a.parts.size(), b.parts.size());
    for (size_t i = 0; i < count; ++i) {
        uint32_t left = i < a.parts.size() ? a.parts[i] : 0;
        uint32_t right = i < b.parts.size() ? b.parts[i] : 0;
        if (left != right)
            return left < right ? -1 : 1;
    }
    return 0;
}

UpdateDecision DecideUpdate(std::string_view cookieText, std::string_view installedVersion) {
    std::optional<Version> installed = ParseVersion(installedVersion);
    if (!installed)
        return {};
    // Decoded before the split, so coded separators split too: "a=1%3Bver%3D1.3" becomes
    // "a=1;ver=1.3" and its second part decides.
    std::string decoded = DecodeCookieText(cookieText);
    std::string_view rest = decoded;
    while (true) {
        size_t end = rest.find_first_of("&;");
        if (std::optional<Version> published = VersionOfPart(rest.substr(0, end))) {
            bool newer = CompareVersions(*installed, *published) < 0;
            return {newer ? UpdateVerdict::Newer : UpdateVerdict::UpToDate, published->text};
        }
        if (end == std::string_view::npos)
            return {};
        rest.remove_prefix(end + 1);
    }
}

}  // namespace virelo
