#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace virelo {

// The index of table `marker` is built on a key of the title that SQLite's
// own functions compute, so that the file's schema stays readable and
// writable by any SQLite program (the sqlite3 shell knows no collation of
// ours):
//     replace(...replace(NomeFile, '<long s>', 's')..., 'Ú', 'ú') COLLATE NOCASE
// Each replace() writes a character as its case folding; NOCASE folds ASCII
// letters. Long s and the Kelvin sign are the only other characters that
// fold to ASCII letters, so the key of an ASCII title is exact; the accented
// capitals of Italian are replaced too. So two titles equal under
// CompareTitles have equal keys as far as their keys hold "stable"
// characters: ASCII, the replaced letters, and the Latin-1 characters that
// have no case. Other letters end the usable part of a key; a lookup then
// searches by that beginning and lets the collation decide. (The list stays
// short: SQLite's parser allows only some twenty-five nested calls, and a
// schema near that limit could not be read at all by a reader with less.)

// The key as SQL over the column NomeFile, with its collation.
const std::string& TitleKeyExpression();

// The key of a title as the expression computes it, ASCII letters in lower
// case.
std::string TitleKeyOf(std::string_view title);

// How many bytes at the start of a key are whole stable characters. Titles
// equal to the key's title have keys that begin with those bytes (without
// regard to ASCII case); when that is the whole key, they have this very key.
std::size_t StableKeyLength(std::string_view key);

}  // namespace virelo
