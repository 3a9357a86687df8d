// The index of table `marker` and the statements kept on a connection: the
// lookups read their rows from the index alone, in its order; an older
// file's index is replaced; a kept statement follows another program's
// change of the table and holds no lock between lookups.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "annotations/annotation_db.h"
#include "annotations/title_comparison.h"
#include "annotations/title_key.h"
#include "annotations/title_match.h"
#include "tests/annotations/annotation_test_support.h"

namespace virelo {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::RunProgram;
using testing::TempFolder;

std::string Shell(const std::string& path, const std::string& sql) {
    testing::ProgramRun run = RunProgram({"sqlite3", "-batch", "-bail", path, sql});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return run.out;
}

// How SQLite runs a query, on a connection of its own with the collation.
std::string PlanOf(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    RegisterTitleCollation(db);
    sqlite3_stmt* statement = nullptr;
    std::string plan;
    if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &statement, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            plan += reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)) +
                    std::string("\n");
    } else {
        plan = sqlite3_errmsg(db);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return plan;
}

std::string IndexesOf(const std::string& path) {
    return Shell(path, "SELECT name FROM sqlite_schema WHERE type = 'index' ORDER BY name");
}

TEST(MarkIndex, PreviousAndNextReadTheirRowsFromTheIndexInItsOrder) {
    TempFolder folder;
    AnnotationDb db(folder.path());
    ASSERT_TRUE(db.checkAnnotationDb());
    ASSERT_TRUE(db.addMark("Misura È.txt", 7));
    db.release();
    const std::string condition = TitleMatch("misura è.txt").condition();
    for (const char* tail :
         {" AND NumeroRecord < :record ORDER BY NumeroRecord DESC",
          " AND NumeroRecord > :record ORDER BY NumeroRecord", " AND NumeroRecord = :record"}) {
        const std::string plan =
            PlanOf(db.filePath(), "SELECT * FROM marker WHERE " + condition + tail);
        EXPECT_THAT(plan, HasSubstr("USING COVERING INDEX marker_title_record_note")) << tail;
        EXPECT_THAT(plan, Not(HasSubstr("TEMP B-TREE"))) << tail;  // no sorting
    }
}

TEST(MarkIndex, AnOlderFilesIndexIsReplacedAndItsMarksFoundAsBefore) {
    TempFolder folder;
    const std::string path = testing::DatabaseIn(folder.path());
    testing::ExecuteSql(path,
                        "CREATE TABLE marker (NomeFile VARCHAR(50), NumeroRecord INTEGER, "
                        "MarkNote TEXT);"
                        "CREATE TABLE RegInfo (NomeFile VARCHAR(50), RegNote TEXT, mG1 SMALLINT, "
                        "mG2 SMALLINT, mR1 SMALLINT, mR2 SMALLINT);"
                        "CREATE INDEX marker_title_record ON marker (" +
                            TitleKeyExpression() +
                            ", NumeroRecord);"
                            "INSERT INTO marker VALUES ('a.txt', 30, 'tre'), ('A.TXT', 10, NULL), "
                            "('a.txt', 20, 'due'), ('b.txt', 15, NULL);");

    AnnotationDb db(folder.path());
    ASSERT_TRUE(db.checkAnnotationDb());

    EXPECT_EQ(IndexesOf(path), "marker_title_record_note\n");
    EXPECT_EQ(Shell(path, "PRAGMA integrity_check"), "ok\n");
    EXPECT_THAT(testing::ValueOf(db.previousMark("a.txt", 30)),
                ElementsAre(MarkRow{"a.txt", 20, "due"}, MarkRow{"A.TXT", 10, std::nullopt}));
    EXPECT_THAT(testing::ValueOf(db.nextMark("a.txt", 10)),
                ElementsAre(MarkRow{"a.txt", 20, "due"}, MarkRow{"a.txt", 30, "tre"}));
}

// Another program rebuilds the table with its columns in another order and
// one more: the statement the connection kept is prepared again by SQLite,
// and its rows are read by the new columns' names.
TEST(MarkIndex, AKeptStatementFollowsAnotherProgramsChangeOfTheTable) {
    TempFolder folder;
    AnnotationDb db(folder.path());
    ASSERT_TRUE(db.checkAnnotationDb());
    ASSERT_TRUE(db.addMark("a.txt", 5));
    ASSERT_TRUE(db.setMarkNote("a.txt", 5, "nota"));
    ASSERT_THAT(testing::ValueOf(db.findMark("A.TXT", 5)),
                ElementsAre(MarkRow{"a.txt", 5, "nota"}));

    Shell(db.filePath(),
          "CREATE TABLE m2 (MarkNote TEXT, Extra INTEGER, NumeroRecord INTEGER, "
          "NomeFile VARCHAR(50));"
          "INSERT INTO m2 SELECT MarkNote, 99, NumeroRecord, NomeFile FROM marker;"
          "DROP TABLE marker; ALTER TABLE m2 RENAME TO marker;");

    EXPECT_THAT(testing::ValueOf(db.findMark("A.TXT", 5)),
                ElementsAre(MarkRow{"a.txt", 5, "nota"}));
    EXPECT_THAT(testing::ValueOf(db.nextMark("a.txt", 0)),
                ElementsAre(MarkRow{"a.txt", 5, "nota"}));
}

// Between lookups the connection holds no lock: another program can write
// at once (the shell waits for no lock).
TEST(MarkIndex, ALookupLeavesTheFileFreeForAnotherWriter) {
    TempFolder folder;
    AnnotationDb db(folder.path());
    ASSERT_TRUE(db.checkAnnotationDb());
    for (int record : {10, 20, 30})
        ASSERT_TRUE(db.addMark("a.txt", record));
    ASSERT_EQ(testing::ValueOf(db.previousMark("a.txt", 30)).size(), 2u);
    ASSERT_EQ(testing::ValueOf(db.findMark("a.txt", 20)).size(), 1u);

    Shell(db.filePath(), "BEGIN EXCLUSIVE; INSERT INTO marker VALUES ('a.txt', 40, NULL); COMMIT;");

    EXPECT_EQ(testing::ValueOf(db.nextMark("a.txt", 30)).size(), 1u);
}

// An index whose page was damaged (a copy cut short, a disk that lost a
// write) is noticed when the file is opened for changes: the user is told
// and the file is left exactly as it was.
TEST(MarkIndex, ADamagedIndexIsNoticedAndNothingIsWritten) {
    TempFolder folder;
    const std::string path = folder.path() + "/virelo.db";
    {
        AnnotationDb db(folder.path());
        ASSERT_TRUE(db.checkAnnotationDb());
        for (int record = 2; record < 200; ++record)
            ASSERT_TRUE(db.addMark("serra.txt", record));
    }
    const int root = std::stoi(
        Shell(path, "SELECT rootpage FROM sqlite_schema WHERE name = 'marker_title_record_note';"));
    const int pageSize = std::stoi(Shell(path, "PRAGMA page_size;"));
    std::vector<uint8_t> bytes = testing::ReadBytes(path);
    const size_t page = static_cast<size_t>(root - 1) * static_cast<size_t>(pageSize);
    for (size_t i = page + 12; i < page + static_cast<size_t>(pageSize); i += 7)
        bytes[i] ^= 0xA5;
    testing::WriteBytes(path, bytes);

    AnnotationDb db(folder.path());
    Status checked = db.checkAnnotationDb();
    ASSERT_FALSE(checked.ok());
    EXPECT_THAT(checked.message(), HasSubstr("danneggiato"));
    EXPECT_EQ(testing::ReadBytes(path), bytes);
}

}  // namespace
}  // namespace virelo
