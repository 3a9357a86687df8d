#pragma once

#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace virelo {

// Recording titles are equal when they differ only in the case of their
// letters, accented letters and other scripts included ("Misura È.txt" is
// "misura è.txt"), while different letters stay different ("e" is not "è"):
// each character is compared after Unicode simple case folding. A title that
// is not valid UTF-8 (a file name made of other bytes) equals only a title
// of the very same bytes.

// Orders two UTF-8 titles under that rule: negative, zero or positive.
int CompareTitles(std::string_view a, std::string_view b);

// A title folded as CompareTitles compares it: two UTF-8 titles are equal
// under the rule exactly when their folded forms are the same bytes. None
// for a title that is not UTF-8 (a store that keeps text only cannot hold
// it).
std::optional<std::string> FoldedTitle(std::string_view title);

// The name of the collation that applies CompareTitles in SQL, as in
// "NomeFile = :title COLLATE VIRELO_TITLE". It is registered on each
// connection and used in queries only, never in the file's schema, so that
// other programs (the sqlite3 shell) can still read and write the file.
inline constexpr const char* kTitleCollation = "VIRELO_TITLE";

// Registers the collation on a connection; throws SqliteError.
void RegisterTitleCollation(sqlite3* db);

}  // namespace virelo
