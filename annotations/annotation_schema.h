#pragma once

#include <string>
#include <vector>

namespace virelo {

class SqliteConnection;

// Table `marker`: NomeFile (text, 50), NumeroRecord (32-bit), MarkNote (long text).
extern const char* const kCreateMarkerTable;
// Table `RegInfo` as a new file gets it: NomeFile first.
extern const char* const kCreateRegInfoTableNomeFileFirst;
// Table `RegInfo` as the start-up check adds it to a file: RegNote first.
extern const char* const kCreateRegInfoTableRegNoteFirst;
// The index that speeds up every lookup of marks by title (see title_match.h):
// on the title key and the record number, which also orders the previous and
// next marks, then the title and the comment, so that a lookup reads its
// rows from the index alone. Non-unique; only SQLite's own functions, so any
// SQLite program can use the file.
std::string CreateMarkerIndexStatement();
// The names of that index and of the one it replaces.
inline constexpr const char* kMarkerIndexName = "marker_title_record_note";
inline constexpr const char* kEarlierMarkerIndexName = "marker_title_record";
// Whether the file has an index of that name.
bool HasIndex(const SqliteConnection& connection, const char* name);
// The index of earlier versions (title key and record number only), which
// the one above replaces: dropped once that one exists.
extern const char* const kDropEarlierMarkerIndex;

// The user tables of a file, in catalogue order, each with its column names
// in table order.
struct CatalogueTable {
    std::string name;
    std::vector<std::string> columns;
};
using TableCatalogue = std::vector<CatalogueTable>;

// Walks sqlite_schema: entries of type "table" except SQLite's own
// (sqlite_...), and for each the names of the columns of "SELECT *" on it (no
// columns for a table this program cannot read, such as a virtual table of
// a module it lacks). Throws SqliteError (SQLITE_NOTADB for a file that is not a database).
TableCatalogue ReadTableCatalogue(const SqliteConnection& connection);

// The statements that bring a file with this catalogue up to date, in the
// order they run: `RegInfo` created, or its missing RegNote and knob columns
// added; then `marker` created, or its missing MarkNote added. Tables and
// columns are recognised without regard to case. Empty for a complete file.
std::vector<std::string> UpgradeStatements(const TableCatalogue& catalogue);

}  // namespace virelo
