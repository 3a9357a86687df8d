#include "annotations/title_match.h"

#include "annotations/sqlite_statement.h"
#include "annotations/title_comparison.h"
#include "annotations/title_key.h"

namespace virelo {

TitleMatch::TitleMatch(std::string_view title) : title_(title) {
    const std::string key = TitleKeyOf(title);
    const std::size_t stable = StableKeyLength(key);
    const std::string& keyColumn = TitleKeyExpression();
    const std::string sameTitle = std::string("NomeFile = :title COLLATE ").append(kTitleCollation);
    if (stable == key.size()) {
        // Equal titles have exactly this key: one seek in the index.
        keyUse_ = KeyUse::WholeKey;
        key_ = key;
        condition_ = keyColumn + " = :title_key AND " + sameTitle;
    } else if (stable > 0) {
        // Equal titles have keys that begin with the stable part; NOCASE
        // orders those from key_ up to keyEnd_, the same bytes with the last
        // one raised (a whole character ends there, so that byte is below
        // 0xC0; should NOCASE lower it again, the range only grows).
        keyUse_ = KeyUse::KeyBeginning;
        key_ = key.substr(0, stable);
        keyEnd_ = key_;
        keyEnd_.back() = static_cast<char>(keyEnd_.back() + 1);
        condition_ =
            keyColumn + " >= :title_key AND " + keyColumn + " < :title_key_end AND " + sameTitle;
    } else {
        condition_ = sameTitle;
    }
}

void TitleMatch::bind(SqliteStatement& statement) const {
    statement.bind(":title", title_);
    if (keyUse_ != KeyUse::None) {
        statement.bind(":title_key", key_);
    }
    if (keyUse_ == KeyUse::KeyBeginning) {
        statement.bind(":title_key_end", keyEnd_);
    }
}

}  // namespace virelo
