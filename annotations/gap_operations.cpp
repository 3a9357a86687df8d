// The operations on table `lacune`, the gaps of the recordings. The table is
// made with the first gap, so files that never had one keep their two tables.

#include "annotations/annotation_db.h"
#include "annotations/guarded.h"
#include "annotations/sqlite_connection.h"
#include "annotations/sqlite_statement.h"
#include "annotations/title_match.h"

namespace virelo {
namespace {

// Has no unique key, so the same gap added twice makes two rows.
const char* const kCreateGapTable =
    "CREATE TABLE IF NOT EXISTS lacune (NomeFile VARCHAR(50), NumeroRecord INTEGER, "
    "Posizione INTEGER, CampioniMancanti INTEGER, Inizio TEXT, Fine TEXT)";

}  // namespace

// Looks in the catalogue on each call and keeps no answer, so a table made since the last call,
// also by another program, is noticed.
bool AnnotationDb::hasGapTable() {
    SqliteStatement query(
        connection(), "SELECT name FROM sqlite_schema WHERE type = 'table' AND name = 'lacune'");
    return query.step();
}

Status AnnotationDb::addGap(std::string_view title, const GapRow& gap) {
    return Guarded(path_, [&] {
        // The table has to exist before the INSERT is prepared, since SQLite resolves table names
        // at that point.
        connection().execute(kCreateGapTable);
        ReusedStatement insert(connection(),
                               "INSERT INTO lacune (NomeFile, NumeroRecord, Posizione, "
                               "CampioniMancanti, Inizio, Fine) VALUES (:title, :record, "
                               ":position, :missing, :start, :end)");
        insert->bind(":title", title);
        insert->bind(":record", gap.record);
        // The braces widen the 32-bit position to the 64-bit integer that is bound, and would not
        // compile if the conversion could lose digits.
        insert->bind(":position", std::int64_t{gap.position});
        insert->bind(":missing", gap.missingSamples);
        insert->bind(":start", std::string_view(gap.start));
        insert->bind(":end", std::string_view(gap.end));
        insert->run();
    });
}

Result<std::vector<GapRow>> AnnotationDb::listGaps(std::string_view title) {
    return Guarded(path_, [&] {
        std::vector<GapRow> gaps;
        // A file without the table has no gaps: the list is empty and the result a success.
        if (!hasGapTable())
            return gaps;
        TitleMatch match(title);
        // Position only orders gaps within one record: record 3 at position 500 comes before
        // record 4 at position 1.
        SqliteStatement query(connection(), "SELECT * FROM lacune WHERE " + match.condition() +
                                                " ORDER BY NumeroRecord, Posizione");
        match.bind(query);
        while (query.step()) {
            GapRow gap;
            gap.record = query.integer("NumeroRecord").value_or(0);
            gap.position = static_cast<std::int32_t>(query.integer("Posizione").value_or(0));
            gap.missingSamples = query.integer("CampioniMancanti").value_or(0);
            gap.start = query.text("Inizio").value_or("");
            gap.end = query.text("Fine").value_or("");
            gaps.push_back(std::move(gap));
        }
        return gaps;
    });
}

Status AnnotationDb::deleteGaps(std::string_view title) {
    return Guarded(path_, [&] {
        // Deleting from a file without the table succeeds and does not create it.
        if (!hasGapTable())
            return;
        TitleMatch match(title);
        SqliteStatement remove(connection(), "DELETE FROM lacune WHERE " + match.condition());
        // The condition's text and its bound values come from the same TitleMatch, so the two must
        // be used together, with the binding done before the statement runs.
        match.bind(remove);
        remove.run();
    });
}

}  // namespace virelo
