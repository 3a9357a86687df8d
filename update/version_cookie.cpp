/*
 * Gathers the cookies of a page from its Set-Cookie lines and from its script, and joins them into
 * one text. Both sources pass each candidate through CookieFromLine, which checks and splits it,
 * and then through Add, which settles duplicates and the limit on their number. PageCookieText
 * runs the two over the same list, header first, so the script can replace what the header set.
 * DecodeCookieText stands apart: the cookies are gathered and joined undecoded.
 */
#include "update/version_cookie.h"

#include <algorithm>

namespace virelo {
namespace {

constexpr std::string_view kScriptCookie = "document.cookie";

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool HasControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up are negative and would pass as below 0x20; the
        // cast keeps UTF-8 text from being refused.
        auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte == 0x7F;
    });
}

// A cookie of the same name is replaced in its old position, even when the list is full; only a
// new name is dropped then. Unnamed cookies all share the empty name, so the last one stays.
void Add(std::vector<CookiePair>& cookies, CookiePair cookie) {
    auto same = std::find_if(cookies.begin(), cookies.end(), [&](const CookiePair& kept) {
        return kept.named == cookie.named && kept.name == cookie.name;
    });
    if (same != cookies.end()) {
        *same = std::move(cookie);
    } else if (cookies.size() < kMaxCookies) {
        cookies.push_back(std::move(cookie));
    }
}

// The text of the string literal that starts at text[at] (a quote), with its
// escapes resolved; nothing when it is not closed on its line or is too long.
bool ReadLiteral(std::string_view text, size_t at, std::string* literal) {
    char quote = text[at];
    for (size_t i = at + 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == quote)
            return true;
        // Stops a runaway literal early. The exact limit is applied to the pair alone, later, in
        // CookieFromLine.
        if (c == '\n' || literal->size() > kMaxCookieBytes)
            return false;
        // The backslash is dropped and the next character kept as it stands, so an escaped quote
        // does not close the literal.
        if (c == '\\') {
            if (++i == text.size())
                return false;
            c = text[i];
        }
        literal->push_back(c);
    }
    return false;
}

// Adds the cookies that the page's script sets, in order, to those kept.
void AddPageCookies(std::vector<CookiePair>& cookies, std::string_view page) {
    for (size_t at = page.find(kScriptCookie); at != std::string_view::npos;
         at = page.find(kScriptCookie, at + 1)) {
        size_t i = at + kScriptCookie.size();
        while (i < page.size() && IsBlank(page[i]))
            ++i;
        // An assignment: "=" but not "==" (a comparison).
        if (i >= page.size() || page[i] != '=' || (i + 1 < page.size() && page[i + 1] == '='))
            continue;
        ++i;
        while (i < page.size() && IsBlank(page[i]))
            ++i;
        if (i >= page.size() || (page[i] != '"' && page[i] != '\'' && page[i] != '`'))
            continue;
        std::string literal;
        // A literal that cannot be read is skipped, and the search goes on just after this match.
        if (!ReadLiteral(page, i, &literal))
            continue;
        if (std::optional<CookiePair> cookie = CookieFromLine(literal))
            Add(cookies, std::move(*cookie));
    }
}

}  // namespace

std::string DecodeCookieText(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            decoded.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
                   HexDigit(text[i + 2]) >= 0) {
            // In "1%2E3" the digits give 2 * 16 + 14 = 46, a dot, so the text becomes "1.3".
            decoded.push_back(
                static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
            i += 2;
        } else {
            decoded.push_back(c);
        }
    }
    return decoded;
}

std::optional<CookiePair> CookieFromLine(std::string_view line) {
    std::string_view pair = Trim(line.substr(0, line.find(';')));
    // The pair is trimmed before the test for control characters, so a carriage return left at the
    // end of a header line does no harm.
    if (pair.empty() || pair.size() > kMaxCookieBytes || HasControl(pair))
        return std::nullopt;
    CookiePair cookie;
    // Only the first "=" splits: "info=ver=1.3" gives the name "info" and the value "ver=1.3".
    size_t equals = pair.find('=');
    std::string_view value = pair;
    if (equals != std::string_view::npos) {
        cookie.name = std::string(Trim(pair.substr(0, equals)));
        value = Trim(pair.substr(equals + 1));
    }
    // "=1.3" has an empty name and is kept as the bare value "1.3", while "ver=" keeps its name
    // with an empty value.
    cookie.named = !cookie.name.empty();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    cookie.value = std::string(value);
    if (!cookie.named && cookie.value.empty())
        return std::nullopt;
    return cookie;
}

std::vector<CookiePair> CookiesFromSetCookie(std::string_view header) {
    std::vector<CookiePair> cookies;
    while (!header.empty()) {
        size_t end = header.find('\n');
        if (std::optional<CookiePair> cookie = CookieFromLine(header.substr(0, end)))
            Add(cookies, std::move(*cookie));
        if (end == std::string_view::npos)
            break;
        header.remove_prefix(end + 1);
    }
    return cookies;
}

std::vector<CookiePair> CookiesFromPageText(std::string_view page) {
    std::vector<CookiePair> cookies;
    AddPageCookies(cookies, page);
    return cookies;
}

std::string PageCookieText(std::string_view setCookieHeader, std::string_view pageText) {
    std::vector<CookiePair> cookies = CookiesFromSetCookie(setCookieHeader);
    // Adding to the header's list applies kMaxCookies to both together: "ver=1.2" from the header
    // and "ver=1.3" from the script leave only "ver=1.3".
    AddPageCookies(cookies, pageText);
    std::string text;
    for (const CookiePair& cookie : cookies) {
        if (!text.empty())
            text += "; ";
        text += cookie.text();
    }
    return text;
}

}  // namespace virelo
