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
    MarkStatement(SqliteConnection& connection, std::string_view title, const std::string& head,
                  const std::string& tail = "")
        : match_(title), statement_(connection, head + " WHERE " + match_.Condition() + tail) {
        match_.Bind(*statement_);
    }

    SqliteStatement& operator*() { return *statement_; }
    SqliteStatement* operator->() { return &*statement_; }

  private:
    TitleMatch match_;
    ReusedStatement statement_;
};

}  // namespace

Result<std::vector<MarkRow>> AnnotationDb::FindMark(std::string_view title, std::int32_t record) {
    return Guarded(path_, [&] {
        MarkStatement query(Connection(), title, "SELECT * FROM marker",
                            " AND NumeroRecord = :record");
        query->Bind(":record", std::int64_t{record});
        return ReadMarkRows(*query);
    });
}

Status AnnotationDb::AddMark(std::string_view title, std::int32_t record) {
    return Guarded(path_, [&] {
        ReusedStatement insert(
            Connection(), "INSERT INTO marker (NomeFile, NumeroRecord) VALUES (:title, :record)");
        insert->Bind(":title", title);
        insert->Bind(":record", std::int64_t{record});
        insert->Run();
    });
}

Status AnnotationDb::SetMarkNote(std::string_view title, std::int32_t record,
                                 std::string_view text) {
    return Guarded(path_, [&] {
        MarkStatement update(Connection(), title, "UPDATE marker SET MarkNote = :text",
                             " AND NumeroRecord = :record");
        update->Bind(":text", text);
        update->Bind(":record", std::int64_t{record});
        update->Run();
    });
}

Status AnnotationDb::DeleteMark(std::string_view title, std::int32_t record) {
    return Guarded(path_, [&] {
        MarkStatement erase(Connection(), title, "DELETE FROM marker",
                            " AND NumeroRecord = :record");
        erase->Bind(":record", std::int64_t{record});
        erase->Run();
    });
}

Status AnnotationDb::DeleteAllMarks(std::string_view title) {
    return Guarded(path_, [&] {
        MarkStatement erase(Connection(), title, "DELETE FROM marker");
        erase->Run();
    });
}

Result<std::vector<MarkListRow>> AnnotationDb::ListMarks(std::string_view title) {
    return Guarded(path_, [&] {
        // Every row of the title, also one without a record number (written
        // by another program): an empty one sorts first, a text last.
        MarkStatement query(Connection(), title, "SELECT * FROM marker", " ORDER BY NumeroRecord");
        return ReadMarkListRows(*query);
    });
}

Result<std::vector<MarkRow>> AnnotationDb::PreviousMark(std::string_view title,
                                                        std::int32_t record) {
    return Guarded(path_, [&] {
        MarkStatement query(Connection(), title, "SELECT * FROM marker",
                            " AND NumeroRecord < :record ORDER BY NumeroRecord DESC");
        query->Bind(":record", std::int64_t{record});
        return ReadMarkRows(*query);
    });
}

Result<std::vector<MarkRow>> AnnotationDb::NextMark(std::string_view title, std::int32_t record) {
    return Guarded(path_, [&] {
        MarkStatement query(Connection(), title, "SELECT * FROM marker",
                            " AND NumeroRecord > :record ORDER BY NumeroRecord");
        query->Bind(":record", std::int64_t{record});
        return ReadMarkRows(*query);
    });
}

}  // namespace virelo
