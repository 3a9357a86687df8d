// The operations on table `marker`. Every lookup goes through TitleMatch, so
// it uses the index and compares titles with the VIRELO_TITLE collation.

#include "annotations/annotation_db.h"
#include "annotations/guarded.h"
#include "annotations/sqlite_connection.h"
#include "annotations/sqlite_statement.h"
#include "annotations/title_match.h"

namespace virelo {

namespace {

// Runs "<head> WHERE <rows of the title> <tail>" with the title bound.
// The statement is prepared once per connection and reused.
class MarkStatement {
  public:
    // The pieces are joined as given, so a tail must start with a space, as " AND NumeroRecord =
    // :record" does to follow the title condition. Only the title is bound here; each method must
    // still bind its own parameters before running the statement.
    MarkStatement(SqliteConnection& connection, std::string_view title, const std::string& head,
                  const std::string& tail = "")
        : match_(title), statement_(connection, head + " WHERE " + match_.condition() + tail) {
        match_.bind(*statement_);
    }

    SqliteStatement& operator*() { return *statement_; }
    SqliteStatement* operator->() { return &*statement_; }

  private:
    // match_ must stay declared before statement_: members are built in declaration order, and the
    // statement's text is taken from match_.condition().
    TitleMatch match_;
    ReusedStatement statement_;
};

}  // namespace

Result<std::vector<MarkRow>> AnnotationDb::findMark(std::string_view title, std::int32_t record) {
    return Guarded(path_, [&] {
        MarkStatement query(connection(), title, "SELECT * FROM marker",
                            " AND NumeroRecord = :record");
        query->bind(":record", std::int64_t{record});
        return ReadMarkRows(*query);
    });
}

// Inserts without looking for an existing mark; placeMark does that first. MarkNote is not named,
// so the new row gets that column's default.
Status AnnotationDb::addMark(std::string_view title, std::int32_t record) {
    return Guarded(path_, [&] {
        ReusedStatement insert(
            connection(), "INSERT INTO marker (NomeFile, NumeroRecord) VALUES (:title, :record)");
        insert->bind(":title", title);
        insert->bind(":record", std::int64_t{record});
        insert->run();
    });
}

// True means a mark was added, false that one was already there; a failure of either step is
// returned as its status, so false never stands for an error.
Result<bool> AnnotationDb::placeMark(std::string_view title, std::int32_t record) {
    Result<std::vector<MarkRow>> found = findMark(title, record);
    if (!found.ok())
        return found.status();
    if (!found.value().empty())
        return false;
    if (Status added = addMark(title, record); !added.ok())
        return added;
    return true;
}

// Overwrites whatever note is there. An UPDATE that matches no row still succeeds, so an ok status
// does not prove that the mark exists.
Status AnnotationDb::setMarkNote(std::string_view title, std::int32_t record,
                                 std::string_view text) {
    return Guarded(path_, [&] {
        MarkStatement update(connection(), title, "UPDATE marker SET MarkNote = :text",
                             " AND NumeroRecord = :record");
        update->bind(":text", text);
        update->bind(":record", std::int64_t{record});
        update->run();
    });
}

Result<std::optional<NoteConflict>> AnnotationDb::setMarkNoteIfUnchanged(
    std::string_view title, std::int32_t record, const std::optional<std::string>& expected,
    std::string_view text) {
    return Guarded(path_, [&]() -> std::optional<NoteConflict> {
        // One transaction spans the read and the write, so the note cannot change unnoticed
        // between the comparison and the update. The early returns leave before commit, with
        // nothing written.
        SqliteTransaction transaction(connection());
        MarkStatement query(connection(), title, "SELECT * FROM marker",
                            " AND NumeroRecord = :record");
        query->bind(":record", std::int64_t{record});
        const std::vector<MarkRow> rows = ReadMarkRows(*query);
        // A missing mark gives the same empty value as a successful write, so the caller cannot
        // tell the two apart from it.
        if (rows.empty())
            return std::nullopt;
        // With "A" expected and "B" in the row, the write is given up and "B" stays. An expected
        // value of none does not match an empty text.
        if (rows.front().note != expected)
            return NoteConflict{};  // the file keeps no names nor times
        MarkStatement update(connection(), title, "UPDATE marker SET MarkNote = :text",
                             " AND NumeroRecord = :record");
        update->bind(":text", text);
        update->bind(":record", std::int64_t{record});
        update->run();
        transaction.commit();
        return std::nullopt;
    });
}

Status AnnotationDb::deleteMark(std::string_view title, std::int32_t record) {
    return Guarded(path_, [&] {
        MarkStatement erase(connection(), title, "DELETE FROM marker",
                            " AND NumeroRecord = :record");
        erase->bind(":record", std::int64_t{record});
        erase->run();
    });
}

Status AnnotationDb::deleteAllMarks(std::string_view title) {
    return Guarded(path_, [&] {
        // There is no tail, so the title condition alone limits what is deleted.
        MarkStatement erase(connection(), title, "DELETE FROM marker");
        erase->run();
    });
}

Result<std::vector<MarkListRow>> AnnotationDb::listMarks(std::string_view title) {
    return Guarded(path_, [&] {
        // Every row of the title, also one without a record number (written
        // by another program): an empty one sorts first, a text last.
        MarkStatement query(connection(), title, "SELECT * FROM marker", " ORDER BY NumeroRecord");
        return ReadMarkListRows(*query);
    });
}

// Strictly before record and in falling order, so the first row is the nearest: with marks at 10,
// 40 and 90, record 90 gives 40, then 10. A row whose number is NULL matches neither this query
// nor the one in nextMark.
Result<std::vector<MarkRow>> AnnotationDb::previousMark(std::string_view title,
                                                        std::int32_t record) {
    return Guarded(path_, [&] {
        MarkStatement query(connection(), title, "SELECT * FROM marker",
                            " AND NumeroRecord < :record ORDER BY NumeroRecord DESC");
        query->bind(":record", std::int64_t{record});
        return ReadMarkRows(*query);
    });
}

// Rising order puts the nearest later mark first: with marks at 10, 40 and 90, record 10 gives 40,
// then 90.
Result<std::vector<MarkRow>> AnnotationDb::nextMark(std::string_view title, std::int32_t record) {
    return Guarded(path_, [&] {
        MarkStatement query(connection(), title, "SELECT * FROM marker",
                            " AND NumeroRecord > :record ORDER BY NumeroRecord");
        query->bind(":record", std::int64_t{record});
        return ReadMarkRows(*query);
    });
}

// Both ends are included: 10 to 40 finds marks at 10 and at 40. If first is greater than last, the
// result is empty.
Result<std::vector<MarkRow>> AnnotationDb::marksBetween(std::string_view title, std::int32_t first,
                                                        std::int32_t last) {
    return Guarded(path_, [&] {
        MarkStatement query(connection(), title, "SELECT * FROM marker",
                            " AND NumeroRecord BETWEEN :first AND :last ORDER BY NumeroRecord");
        query->bind(":first", std::int64_t{first});
        query->bind(":last", std::int64_t{last});
        return ReadMarkRows(*query);
    });
}

}  // namespace virelo
