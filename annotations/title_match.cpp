#include "annotations/title_match.h"

#include "annotations/ascii_case.h"
#include "annotations/sqlite_statement.h"
#include "annotations/title_comparison.h"

namespace virelo {

namespace {

constexpr std::string_view kLongS = "\u017F";
constexpr std::string_view kKelvinSign = "\u212A";

// The title as the index expression sees it: long s and Kelvin sign
// replaced, ASCII letters in lower case (NOCASE ignores their case anyway).
std::string KeyOf(std::string_view title) {
    std::string key;
    key.reserve(title.size());
    for (size_t i = 0; i < title.size();) {
        if (title.substr(i, kLongS.size()) == kLongS) {
            key += 's';
            i += kLongS.size();
        } else if (title.substr(i, kKelvinSign.size()) == kKelvinSign) {
            key += 'k';
            i += kKelvinSign.size();
        } else {
            key += AsciiLower(title[i]);
            ++i;
        }
    }
    return key;
}

}  // namespace

TitleMatch::TitleMatch(std::string_view title) : title_(title) {
    std::string key = KeyOf(title);
    size_t asciiLength = 0;
    while (asciiLength < key.size() && static_cast<unsigned char>(key[asciiLength]) < 0x80) {
        ++asciiLength;
    }
    const std::string keyColumn = kTitleKeyExpression;
    const std::string exactTitle = std::string("NomeFile = :title COLLATE ") + kTitleCollation;
    if (asciiLength == key.size()) {
        // An ASCII key: the titles equal to this one have exactly this key.
        wholeKey_ = true;
        key_ = key;
        condition_ = keyColumn + " = :title_key AND " + exactTitle;
    } else if (asciiLength > 0) {
        // Equal titles share the ASCII beginning of the key; NOCASE orders
        // the keys that begin with it from key_ up to keyEnd_ (its last
        // character raised by one; NOCASE may lower that one again, which
        // only widens the range).
        key_ = key.substr(0, asciiLength);
        keyEnd_ = key_;
        keyEnd_.back() = static_cast<char>(keyEnd_.back() + 1);
        condition_ =
            keyColumn + " >= :title_key AND " + keyColumn + " < :title_key_end AND " + exactTitle;
    } else {
        condition_ = exactTitle;
    }
}

void TitleMatch::Bind(SqliteStatement& statement) const {
    statement.Bind(":title", title_);
    if (wholeKey_) {
        statement.Bind(":title_key", key_);
    } else if (!key_.empty()) {
        statement.Bind(":title_key", key_);
        statement.Bind(":title_key_end", keyEnd_);
    }
}

}  // namespace virelo
