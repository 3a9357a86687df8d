#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace virelo {

// One cookie as a page sets it: "name=value", or a bare value when the page
// gives no name (browsers keep such a cookie under the empty name).
struct CookiePair {
    std::string name;
    std::string value;
    bool named = true;

    std::string text() const { return named ? name + "=" + value : value; }
};

// The longest cookie kept and the most cookies kept for a page, as browsers
// limit them; longer cookies, and new names beyond the count, are dropped.
constexpr size_t kMaxCookieBytes = 4096;
constexpr size_t kMaxCookies = 64;

// URL decoding of a cookie's text: "+" is a space and "%" followed by two
// hexadecimal digits is the byte they name. Anything else is copied as it
// stands, a "%" without two hexadecimal digits after it included.
std::string DecodeCookieText(std::string_view text);

// The cookie of one Set-Cookie line: the pair before the first ";" (the
// attributes after it are not needed here), spaces trimmed and a value in
// double quotes unquoted. Nothing for an empty pair, one with control
// characters or one longer than kMaxCookieBytes.
std::optional<CookiePair> CookieFromLine(std::string_view line);

// The cookies of a raw Set-Cookie header (several headers arrive joined by
// line feeds), in order.
std::vector<CookiePair> CookiesFromSetCookie(std::string_view header);

// The cookies that the page's own text sets by assigning a string literal to
// document.cookie (document.cookie = "ver=1.3; path=/"), in order.
std::vector<CookiePair> CookiesFromPageText(std::string_view page);

// The page's cookies as a browser's cookie store reports them for the page's
// address: those of the Set-Cookie header, then those its script sets (a
// later cookie replaces an earlier one of the same name), each "name=value",
// joined by "; ". Empty when the page sets none.
std::string PageCookieText(std::string_view setCookieHeader, std::string_view pageText);

}  // namespace virelo
