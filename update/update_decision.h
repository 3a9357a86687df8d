#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace virelo {

// A version number: whole numbers separated by dots, compared part by part
// ("1.10" is newer than "1.2"; a missing part counts as 0, so "1.2" and
// "1.2.0" are the same version).
struct Version {
    std::vector<uint32_t> parts;
    std::string text;  // the digits and dots it was read from
};

// The version at the start of text (leading spaces skipped): the longest
// run of "N", "N.N", "N.N.N"... The rest of the text is ignored ("1.3; x=y"
// reads as 1.3). Nothing when the text does not start with a digit, or a
// part has more than 9 digits, or there are more than 8 parts.
std::optional<Version> ParseVersion(std::string_view text);

// Negative, zero or positive as a is older than, the same as or newer than b.
int CompareVersions(const Version& a, const Version& b);

enum class UpdateVerdict {
    NoVersion,  // the cookie holds no readable "ver=" part
    UpToDate,   // the installed version is not older than the published one
    Newer,      // a newer version is published
};

struct UpdateDecision {
    UpdateVerdict verdict = UpdateVerdict::NoVersion;
    std::string published;  // the published version as read, for the messages
};

// What the cookie text of the update page says against the installed
// version: the text is URL-decoded and split into parts at "&" and ";";
// the first readable version after a "ver=" that starts a part (leading
// spaces dropped) or follows a cookie's name ("info=ver=1.3") decides. A
// "ver=" inside a longer name ("server=") does not count.
UpdateDecision DecideUpdate(std::string_view cookieText, std::string_view installedVersion);

}  // namespace virelo
