// The operations on table `RegInfo`: one row per recording with a note or
// knob settings, so few rows; titles compare with the VIRELO_TITLE collation.

#include <string>

#include "annotations/annotation_db.h"
#include "annotations/guarded.h"
#include "annotations/sqlite_statement.h"
#include "annotations/title_comparison.h"

namespace virelo {

namespace {

std::string WhereTitle() {
    return std::string(" WHERE NomeFile = :title COLLATE ") + kTitleCollation;
}

void BindKnobs(SqliteStatement& statement, const KnobSettings& knobs) {
    statement.Bind(":g1", std::int64_t{knobs.g1});
    statement.Bind(":g2", std::int64_t{knobs.g2});
    statement.Bind(":r1", std::int64_t{knobs.r1});
    statement.Bind(":r2", std::int64_t{knobs.r2});
}

}  // namespace

Result<std::vector<RecordingInfoRow>> AnnotationDb::FindRecordingInfo(std::string_view title) {
    return Guarded(path_, [&] {
        SqliteStatement query(Connection(), "SELECT * FROM RegInfo" + WhereTitle());
        query.Bind(":title", title);
        return ReadRecordingInfoRows(query);
    });
}

Status AnnotationDb::AddRecordingNote(std::string_view title, std::string_view text) {
    return Guarded(path_, [&] {
        SqliteStatement insert(Connection(),
                               "INSERT INTO RegInfo (NomeFile, RegNote) VALUES (:title, :text)");
        insert.Bind(":title", title);
        insert.Bind(":text", text);
        insert.Run();
    });
}

Status AnnotationDb::SetRecordingNote(std::string_view title, std::string_view text) {
    return Guarded(path_, [&] {
        SqliteStatement update(Connection(), "UPDATE RegInfo SET RegNote = :text" + WhereTitle());
        update.Bind(":title", title);
        update.Bind(":text", text);
        update.Run();
    });
}

Status AnnotationDb::AddKnobSettings(std::string_view title, const KnobSettings& knobs) {
    return Guarded(path_, [&] {
        SqliteStatement insert(Connection(),
                               "INSERT INTO RegInfo (NomeFile, mG1, mG2, mR1, mR2) "
                               "VALUES (:title, :g1, :g2, :r1, :r2)");
        insert.Bind(":title", title);
        BindKnobs(insert, knobs);
        insert.Run();
    });
}

Status AnnotationDb::SetKnobSettings(std::string_view title, const KnobSettings& knobs) {
    return Guarded(path_, [&] {
        SqliteStatement update(
            Connection(),
            "UPDATE RegInfo SET mG1 = :g1, mG2 = :g2, mR1 = :r1, mR2 = :r2" + WhereTitle());
        update.Bind(":title", title);
        BindKnobs(update, knobs);
        update.Run();
    });
}

}  // namespace virelo
