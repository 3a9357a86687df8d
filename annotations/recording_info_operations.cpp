// The operations on table `RegInfo`: one row per recording with a note or
// knob settings, so few rows; titles compare with the VIRELO_TITLE collation.

#include <string>

#include "annotations/annotation_db.h"
#include "annotations/guarded.h"
#include "annotations/sqlite_connection.h"
#include "annotations/sqlite_statement.h"
#include "annotations/title_comparison.h"

namespace virelo {

namespace {

// Starts with a space so that it can follow a table name or the last assignment directly. SQL
// takes no parameter for a collation's name, so that is pasted in; the title stays a parameter,
// and :title has to be bound before the statement runs.
std::string WhereTitle() {
    return std::string(" WHERE NomeFile = :title COLLATE ").append(kTitleCollation);
}

// The statement's text must name all four parameters, since bind throws for a name it does not
// find. The explicit std::int64_t selects bind's integer overload; a plain int would be ambiguous
// between that and the double one.
void BindKnobs(SqliteStatement& statement, const KnobSettings& knobs) {
    statement.bind(":g1", std::int64_t{knobs.g1});
    statement.bind(":g2", std::int64_t{knobs.g2});
    statement.bind(":r1", std::int64_t{knobs.r1});
    statement.bind(":r2", std::int64_t{knobs.r2});
}

}  // namespace

Result<std::vector<RecordingInfoRow>> AnnotationDb::findRecordingInfo(std::string_view title) {
    return Guarded(path_, [&] {
        SqliteStatement query(connection(), "SELECT * FROM RegInfo" + WhereTitle());
        query.bind(":title", title);
        return ReadRecordingInfoRows(query);
    });
}

// Does not look for a row the title already has. The knob columns are not named, so a new row gets
// the table's defaults in them.
Status AnnotationDb::addRecordingNote(std::string_view title, std::string_view text) {
    return Guarded(path_, [&] {
        SqliteStatement insert(connection(),
                               "INSERT INTO RegInfo (NomeFile, RegNote) VALUES (:title, :text)");
        insert.bind(":title", title);
        insert.bind(":text", text);
        insert.run();
    });
}

// With "a" expected and "b" stored, a conflict comes back and nothing is written. No row, or a row
// whose note is NULL, agrees with no expected note; an empty stored note does not. Only the first
// row is compared, while the UPDATE reaches every row the title matches.
Result<std::optional<NoteConflict>> AnnotationDb::saveRecordingNoteIfUnchanged(
    std::string_view title, const std::optional<std::string>& expected, std::string_view text) {
    return Guarded(path_, [&]() -> std::optional<NoteConflict> {
        // Takes the write lock before reading, so no other connection can change the note between
        // the comparison and the write. An early return or an exception leaves it uncommitted, and
        // its destructor rolls back.
        SqliteTransaction transaction(connection());
        SqliteStatement query(connection(), "SELECT * FROM RegInfo" + WhereTitle());
        query.bind(":title", title);
        const std::vector<RecordingInfoRow> rows = ReadRecordingInfoRows(query);
        const std::optional<std::string> stored = rows.empty() ? std::nullopt : rows.front().note;
        if (stored != expected)
            return NoteConflict{};  // the file keeps no names nor times
        SqliteStatement write(connection(),
                              rows.empty()
                                  ? "INSERT INTO RegInfo (NomeFile, RegNote) VALUES (:title, :text)"
                                  : "UPDATE RegInfo SET RegNote = :text" + WhereTitle());
        write.bind(":title", title);
        write.bind(":text", text);
        write.run();
        transaction.commit();
        return std::nullopt;
    });
}

// Matching no row is no failure: the UPDATE then succeeds and stores nothing, so the row has to
// exist beforehand.
Status AnnotationDb::setRecordingNote(std::string_view title, std::string_view text) {
    return Guarded(path_, [&] {
        SqliteStatement update(connection(), "UPDATE RegInfo SET RegNote = :text" + WhereTitle());
        update.bind(":title", title);
        update.bind(":text", text);
        update.run();
    });
}

Status AnnotationDb::addKnobSettings(std::string_view title, const KnobSettings& knobs) {
    return Guarded(path_, [&] {
        SqliteStatement insert(connection(),
                               "INSERT INTO RegInfo (NomeFile, mG1, mG2, mR1, mR2) "
                               "VALUES (:title, :g1, :g2, :r1, :r2)");
        insert.bind(":title", title);
        BindKnobs(insert, knobs);
        insert.run();
    });
}

// Like setRecordingNote, this changes nothing when the title has no row; the note column is not
// touched.
Status AnnotationDb::setKnobSettings(std::string_view title, const KnobSettings& knobs) {
    return Guarded(path_, [&] {
        SqliteStatement update(
            connection(),
            "UPDATE RegInfo SET mG1 = :g1, mG2 = :g2, mR1 = :r1, mR2 = :r2" + WhereTitle());
        update.bind(":title", title);
        BindKnobs(update, knobs);
        update.run();
    });
}

}  // namespace virelo
