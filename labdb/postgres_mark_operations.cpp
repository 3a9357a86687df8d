// The PostgreSQL store's steps on table `marker`: one row per mark, unique
// on the folded title and the record.

#include "labdb/postgres_annotation_store.h"
#include "labdb/postgres_steps.h"

namespace virelo {

using namespace postgres_steps;

// The shared query behind the reading steps. The condition is pasted into the statement, so it
// must be fixed text, with values passed in more; these are numbered from $2, since $1 is the
// title's key. It throws on failure, so callers run it inside guarded.
std::vector<MarkRow> PostgresAnnotationStore::markRows(const std::string& condition,
                                                       std::string_view title,
                                                       std::vector<Parameter> more) {
    std::vector<Parameter> parameters{KeyOf(title)};
    for (Parameter& parameter : more)
        parameters.push_back(std::move(parameter));
    PgRows rows = connection().run(
        "SELECT NomeFile, NumeroRecord, MarkNote FROM marker WHERE Chiave = $1" + condition,
        parameters);
    std::vector<MarkRow> marks;
    // A mark without a note keeps its null here, which setMarkNoteIfUnchanged tells apart from an
    // empty note.
    for (int row = 0; row < rows.size(); ++row)
        marks.push_back({rows.text(row, "nomefile").value_or(""), Record(rows, row),
                         rows.text(row, "marknote")});
    return marks;
}

Result<std::vector<MarkRow>> PostgresAnnotationStore::findMark(std::string_view title,
                                                               std::int32_t record) {
    return guarded([&] { return markRows(" AND NumeroRecord = $2", title, {Whole(record)}); });
}

Status PostgresAnnotationStore::addMark(std::string_view title, std::int32_t record) {
    return guarded([&] {
        // NomeFile keeps the title as given, while Chiave is what every lookup matches. If the
        // mark is already there, the row stays as it was, note and first spelling included, and
        // the step still succeeds.
        connection().run(
            "INSERT INTO marker (NomeFile, Chiave, NumeroRecord) VALUES ($1, $2, $3)"
            " ON CONFLICT DO NOTHING",
            {std::string(title), KeyOf(title), Whole(record)});
        announce(KeyOf(title));
    });
}

Result<bool> PostgresAnnotationStore::placeMark(std::string_view title, std::int32_t record) {
    return guarded([&] {
        // RETURNING gives a row only when one was really inserted. Of two users placing the same
        // mark at once, one gets true and the other false, and only the insertion is announced. A
        // separate search before the insert would leave a gap between the two.
        PgRows added = connection().run(
            "INSERT INTO marker (NomeFile, Chiave, NumeroRecord) VALUES ($1, $2, $3)"
            " ON CONFLICT DO NOTHING RETURNING 1 AS added",
            {std::string(title), KeyOf(title), Whole(record)});
        if (added.size() == 0)
            return false;
        announce(KeyOf(title));
        return true;
    });
}

Status PostgresAnnotationStore::setMarkNote(std::string_view title, std::int32_t record,
                                            std::string_view text) {
    return guarded([&] {
        // Stores the note whatever was there before, and records the role and the time that a
        // later conflict report reads. A mark that does not exist matches no row: nothing is
        // created and the step still succeeds.
        connection().run(
            "UPDATE marker SET MarkNote = $3, ModificatoDa = session_user, ModificatoAlle = now()"
            " WHERE Chiave = $1 AND NumeroRecord = $2",
            {KeyOf(title), Whole(record), std::string(text)});
        announce(KeyOf(title));
    });
}

Result<std::optional<NoteConflict>> PostgresAnnotationStore::setMarkNoteIfUnchanged(
    std::string_view title, std::int32_t record, const std::optional<std::string>& expected,
    std::string_view text) {
    // The return type is spelled out because the branches return different types, nullopt and a
    // conflict, from which none could be deduced.
    return guarded([&]() -> std::optional<NoteConflict> {
        const std::string key = KeyOf(title);
        // Comparison and change are one statement, so nobody can alter the note in between. IS NOT
        // DISTINCT FROM treats two nulls as equal: an expected nullopt matches a mark with no note
        // yet, where "=" would match nothing.
        PgRows stored = connection().run(
            "UPDATE marker SET MarkNote = $3, ModificatoDa = session_user, ModificatoAlle = now()"
            " WHERE Chiave = $1 AND NumeroRecord = $2 AND MarkNote IS NOT DISTINCT FROM $4"
            " RETURNING 1 AS stored",
            {key, Whole(record), std::string(text), expected});
        if (stored.size() > 0) {
            announce(key);
            return std::nullopt;
        }
        // No row changed, so either the note differs from the expected one or the mark is gone. If
        // the caller expected "a" and the row holds "b", this reads who changed it last and when,
        // in seconds since 1970, and "b" stays.
        PgRows other = connection().run(
            "SELECT ModificatoDa, extract(epoch FROM ModificatoAlle) AS alle FROM marker"
            " WHERE Chiave = $1 AND NumeroRecord = $2",
            {key, Whole(record)});
        if (other.size() == 0)
            return std::nullopt;  // the mark is gone: nothing to store it on
        return LastChangeOf(other);
    });
}

Status PostgresAnnotationStore::deleteMark(std::string_view title, std::int32_t record) {
    return guarded([&] {
        // Deleting a mark that is not there is no failure; the title is announced in that case
        // too.
        connection().run("DELETE FROM marker WHERE Chiave = $1 AND NumeroRecord = $2",
                         {KeyOf(title), Whole(record)});
        announce(KeyOf(title));
    });
}

Status PostgresAnnotationStore::deleteAllMarks(std::string_view title) {
    return guarded([&] {
        connection().run("DELETE FROM marker WHERE Chiave = $1", {KeyOf(title)});
        announce(KeyOf(title));
    });
}

Result<std::vector<MarkListRow>> PostgresAnnotationStore::listMarks(std::string_view title) {
    return guarded([&] {
        std::vector<MarkListRow> list;
        // markRows returns a fresh vector that lives for the whole loop, so titles and notes can
        // be moved out of it.
        for (MarkRow& mark : markRows(" ORDER BY NumeroRecord", title, {}))
            list.push_back({std::move(mark.title), mark.record, std::move(mark.note)});
        return list;
    });
}

Result<std::vector<MarkRow>> PostgresAnnotationStore::previousMark(std::string_view title,
                                                                   std::int32_t record) {
    return guarded([&] {
        // Returns all the earlier marks, nearest first, so the previous one is the first row. With
        // marks at 10, 30 and 70, record 50 gives 30, 10. The record's own mark is left out, and
        // an empty list means there is none before it.
        return markRows(" AND NumeroRecord < $2 ORDER BY NumeroRecord DESC", title,
                        {Whole(record)});
    });
}

Result<std::vector<MarkRow>> PostgresAnnotationStore::nextMark(std::string_view title,
                                                               std::int32_t record) {
    return guarded([&] {
        // The mirror of previousMark: ascending order puts the nearest later mark first.
        return markRows(" AND NumeroRecord > $2 ORDER BY NumeroRecord", title, {Whole(record)});
    });
}

Result<std::vector<MarkRow>> PostgresAnnotationStore::marksBetween(std::string_view title,
                                                                   std::int32_t first,
                                                                   std::int32_t last) {
    return guarded([&] {
        // BETWEEN includes both ends: 10 to 30 returns marks at 10 and at 30. If first is greater
        // than last, the list is empty.
        return markRows(" AND NumeroRecord BETWEEN $2 AND $3 ORDER BY NumeroRecord", title,
                        {Whole(first), Whole(last)});
    });
}

}  // namespace virelo
