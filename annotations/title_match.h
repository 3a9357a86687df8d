#pragma once

#include <string>
#include <string_view>

namespace virelo {

class SqliteStatement;

// The SQL condition that selects the rows of one title in table `marker`:
// the index key (title_key.h) narrows the rows, the VIRELO_TITLE collation
// decides. The title and its key are bound parameters.
class TitleMatch {
  public:
    explicit TitleMatch(std::string_view title);

    // A condition for a WHERE clause; it uses the parameter :title and, as
    // far as the key is known, :title_key (and :title_key_end).
    const std::string& condition() const { return condition_; }

    void bind(SqliteStatement& statement) const;

  private:
    enum class KeyUse { WholeKey, KeyBeginning, None };

    std::string title_;
    KeyUse keyUse_ = KeyUse::None;
    std::string key_;     // the whole key, or its stable beginning
    std::string keyEnd_;  // for a beginning: just above every key that starts with it
    std::string condition_;
};

}  // namespace virelo
