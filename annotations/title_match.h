#pragma once

#include <string>
#include <string_view>

namespace virelo {

class SqliteStatement;

// The index of table `marker` is built on a key of the title that only
// SQLite's own functions compute, so the file's schema stays readable and
// writable by any SQLite program:
//     replace(replace(NomeFile, '<long s>', 's'), '<Kelvin sign>', 'k') COLLATE NOCASE
// Long s (U+017F) and the Kelvin sign (U+212A) are the only non-ASCII
// characters whose case folding is an ASCII letter; NOCASE folds ASCII
// letters. So two titles equal under CompareTitles have equal keys up to
// their first non-ASCII character, and a lookup searches the index for the
// key's ASCII beginning, then compares the whole title with the
// VIRELO_TITLE collation.
inline constexpr const char* kTitleKeyExpression =
    "replace(replace(NomeFile, '\u017F', 's'), '\u212A', 'k') COLLATE NOCASE";

// The SQL condition that selects the rows of one title in table `marker`,
// with the title and its key as bound parameters.
class TitleMatch {
  public:
    explicit TitleMatch(std::string_view title);

    // A condition for a WHERE clause; it uses the parameters :title and,
    // when the title has an ASCII beginning, :title_key (and :title_key_end).
    const std::string& Condition() const { return condition_; }

    void Bind(SqliteStatement& statement) const;

  private:
    std::string title_;
    std::string key_;     // the key's ASCII beginning, lower case
    std::string keyEnd_;  // just above every key that begins with key_
    bool wholeKey_ = false;
    std::string condition_;
};

}  // namespace virelo
