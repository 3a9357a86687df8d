// Creating the file, the start-up check's upgrades, and the connection's
// life: released, reopened, its file deleted.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "annotations/annotation_db.h"
#include "tests/annotations/annotation_test_support.h"

namespace virelo {
namespace {

using testing::ColumnsOf;
using testing::DatabaseIn;
using ::testing::ElementsAre;
using testing::ExecuteSql;
using ::testing::IsEmpty;
using testing::TempFolder;

// Starts AnnotationDb on files in different states, from none at all to older or foreign tables,
// and compares the schema and rows found afterwards. checkAnnotationDb creates the file and adds
// what an existing one lacks; openAnnotationDb is tried on a missing file and on one released
// before. The two leave the columns of a new RegInfo in different orders, so the order tells which
// way a file was made. The schema is read by path with test helpers, independently of the object
// under test.
const std::vector<std::string> kMarkerColumns = {"NomeFile VARCHAR(50)", "NumeroRecord INTEGER",
                                                 "MarkNote TEXT"};
// The order checkAnnotationDb gives to a RegInfo it creates.
const std::vector<std::string> kRegInfoRegNoteFirst = {"RegNote TEXT", "NomeFile VARCHAR(50)",
                                                       "mG1 SMALLINT", "mG2 SMALLINT",
                                                       "mR1 SMALLINT", "mR2 SMALLINT"};
// The order openAnnotationDb gives, also found when addMark has to make the file again by itself.
const std::vector<std::string> kRegInfoNomeFileFirst = {"NomeFile VARCHAR(50)", "RegNote TEXT",
                                                        "mG1 SMALLINT",         "mG2 SMALLINT",
                                                        "mR1 SMALLINT",         "mR2 SMALLINT"};

TEST(AnnotationSchema, FirstStartInAnEmptyFolderCreatesBothTablesWithRegNoteFirst) {
    TempFolder folder;
    AnnotationDb db(folder.path());

    Status checked = db.checkAnnotationDb();

    ASSERT_TRUE(checked) << checked.message();
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(ColumnsOf(DatabaseIn(folder.path()), "RegInfo"), kRegInfoRegNoteFirst);
    EXPECT_EQ(ColumnsOf(DatabaseIn(folder.path()), "marker"), kMarkerColumns);
}

TEST(AnnotationSchema, OpenAnnotationDbCreatesAMissingFileWithNomeFileFirst) {
    TempFolder folder;
    AnnotationDb db(folder.path());

    // Called without checkAnnotationDb before it, so the file and both tables must come from this
    // call alone.
    Status opened = db.openAnnotationDb();

    ASSERT_TRUE(opened) << opened.message();
    EXPECT_EQ(ColumnsOf(DatabaseIn(folder.path()), "RegInfo"), kRegInfoNomeFileFirst);
    EXPECT_EQ(ColumnsOf(DatabaseIn(folder.path()), "marker"), kMarkerColumns);
}

// An older or foreign file and the tables the start-up check leaves in it,
// as their schema text shows them: a column added by "alter table ... ADD
// COLUMN" is appended there as the statement wrote it.
struct UpgradeCase {
    const char* name;
    std::string fixture;  // SQL; empty for a file of zero bytes
    // This and the next field are compared as whole strings with the stored CREATE TABLE text, so
    // column types, spacing and the case of names all count.
    std::string regInfo;
    std::string marker;
};

// The INSERT names no columns, so its values follow the order of the CREATE TABLE before it.
// Changing one means changing the other.
const std::string kFullRegInfo =
    "CREATE TABLE RegInfo (NomeFile VARCHAR(50), RegNote TEXT, mG1 SMALLINT, mG2 SMALLINT,"
    " mR1 SMALLINT, mR2 SMALLINT); INSERT INTO RegInfo VALUES ('old.txt', 'n', 1, 2, 3, 4);";
const std::string kFullMarker =
    "CREATE TABLE marker (NomeFile VARCHAR(50), NumeroRecord INTEGER, MarkNote TEXT);"
    "INSERT INTO marker VALUES ('old.txt', 7, 'kept');";
// Expected where the file had no RegInfo and the check had to make it: RegNote comes first.
const std::string kRegInfoAsAdded =
    "CREATE TABLE RegInfo (RegNote TEXT, NomeFile VARCHAR(50), mG1 SMALLINT, mG2 SMALLINT, "
    "mR1 SMALLINT, mR2 SMALLINT)";
// The CREATE TABLE of kFullRegInfo without its row. A table that is already complete must keep
// this text, with NomeFile first, and not be rebuilt in the program's own order.
const std::string kRegInfoAsWritten =
    "CREATE TABLE RegInfo (NomeFile VARCHAR(50), RegNote TEXT, mG1 SMALLINT, mG2 SMALLINT,"
    " mR1 SMALLINT, mR2 SMALLINT)";
const std::string kMarkerAsCreated =
    "CREATE TABLE marker (NomeFile VARCHAR(50), NumeroRecord INTEGER, MarkNote TEXT)";
// The added knobs read "integer", not SMALLINT, because the schema text keeps the type as the
// adding statement gave it. The closing parenthesis belongs here since new columns go in just
// before it.
const std::string kKnobsAdded = ", mG1 integer, mG2 integer, mR1 integer, mR2 integer)";

// These entries are built from the strings above when the program starts. Objects at namespace
// scope in one source file are initialised in the order of their definition, so those strings must
// stay ahead of this table. As an example, the case with only NomeFile first gains RegNote TEXT
// and then mG1, mG2, mR1 and mR2. In the case with notes_backup, a check that looked for column
// names in the whole file would take RegNote, mG1 and MarkNote as present and add nothing.
const std::vector<UpgradeCase> kUpgradeCases = {
    {"RegInfo with only NomeFile and RegNote gets the four knobs, in order",
     "CREATE TABLE RegInfo (NomeFile VARCHAR(50), RegNote TEXT);"
     "INSERT INTO RegInfo VALUES ('old.txt', 'kept');" +
         kFullMarker,
     "CREATE TABLE RegInfo (NomeFile VARCHAR(50), RegNote TEXT" + kKnobsAdded, kMarkerAsCreated},
    {"RegInfo with only NomeFile gets RegNote, then the knobs",
     "CREATE TABLE RegInfo (NomeFile VARCHAR(50));"
     "INSERT INTO RegInfo VALUES ('old.txt');" +
         kFullMarker,
     "CREATE TABLE RegInfo (NomeFile VARCHAR(50), RegNote TEXT" + kKnobsAdded, kMarkerAsCreated},
    {"RegInfo with two knobs gets the other two",
     "CREATE TABLE RegInfo (NomeFile VARCHAR(50), RegNote TEXT, mG1 SMALLINT, mG2 SMALLINT);"
     "INSERT INTO RegInfo VALUES ('old.txt', 'kept', 1, 2);" +
         kFullMarker,
     "CREATE TABLE RegInfo (NomeFile VARCHAR(50), RegNote TEXT, mG1 SMALLINT, mG2 SMALLINT, "
     "mR1 integer, mR2 integer)",
     kMarkerAsCreated},
    {"no RegInfo: added with RegNote first", kFullMarker, kRegInfoAsAdded, kMarkerAsCreated},
    {"no marker: added", kFullRegInfo, kRegInfoAsWritten, kMarkerAsCreated},
    {"marker without MarkNote gets it",
     kFullRegInfo + "CREATE TABLE Marker (NomeFile VARCHAR(50), NumeroRecord INTEGER);"
                    "INSERT INTO Marker VALUES ('old.txt', 7);",
     kRegInfoAsWritten,
     "CREATE TABLE Marker (NomeFile VARCHAR(50), NumeroRecord INTEGER, MarkNote TEXT)"},
    {"names in capitals count as present",
     "CREATE TABLE REGINFO (NOMEFILE VARCHAR(50), REGNOTE TEXT, MG1 SMALLINT, MG2 SMALLINT,"
     " MR1 SMALLINT, MR2 SMALLINT);"
     "CREATE TABLE MARKER (NOMEFILE VARCHAR(50), NUMERORECORD INTEGER, MARKNOTE TEXT);"
     "INSERT INTO MARKER VALUES ('old.txt', 7, 'kept');",
     "CREATE TABLE REGINFO (NOMEFILE VARCHAR(50), REGNOTE TEXT, MG1 SMALLINT, MG2 SMALLINT,"
     " MR1 SMALLINT, MR2 SMALLINT)",
     "CREATE TABLE MARKER (NOMEFILE VARCHAR(50), NUMERORECORD INTEGER, MARKNOTE TEXT)"},
    {"columns of other tables do not count",
     "CREATE TABLE notes_backup (RegNote TEXT, mG1 SMALLINT, MarkNote TEXT);"
     "CREATE TABLE RegInfo (NomeFile VARCHAR(50));"
     "CREATE TABLE marker (NomeFile VARCHAR(50), NumeroRecord INTEGER);"
     "CREATE VIEW marker_view AS SELECT 1;",
     "CREATE TABLE RegInfo (NomeFile VARCHAR(50), RegNote TEXT" + kKnobsAdded,
     "CREATE TABLE marker (NomeFile VARCHAR(50), NumeroRecord INTEGER, MarkNote TEXT)"},
    {"a file of zero bytes gets both tables", "", kRegInfoAsAdded, kMarkerAsCreated},
};

TEST(AnnotationSchema, StartUpCheckUpgradesOlderFilesAndKeepsTheirRows) {
    for (const UpgradeCase& c : kUpgradeCases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = DatabaseIn(folder.path());
        // An empty fixture stands for a file that exists with no content, which is not the same
        // start as a missing file.
        if (c.fixture.empty()) {
            testing::WriteText(path, "");
        } else {
            ExecuteSql(path, c.fixture);
        }
        // Counted before the check, so that rows lost in the upgrade would show in the comparison
        // further down.
        const long regInfoRows = testing::RowCount(path, "RegInfo");
        const long markerRows = testing::RowCount(path, "marker");
        AnnotationDb db(folder.path());

        Status checked = db.checkAnnotationDb();

        ASSERT_TRUE(checked) << checked.message();
        EXPECT_TRUE(db.isOpen());
        // The table is asked for as RegInfo even where the fixture wrote REGINFO; the text that
        // comes back keeps the spelling of the file.
        EXPECT_EQ(testing::TableSql(path, "RegInfo"), c.regInfo);
        EXPECT_EQ(testing::TableSql(path, "marker"), c.marker);
        // A table the check has just created must be empty. The max turns a negative count from
        // before the check into the 0 expected then.
        EXPECT_EQ(testing::RowCount(path, "RegInfo"), std::max(regInfoRows, 0L));
        EXPECT_EQ(testing::RowCount(path, "marker"), std::max(markerRows, 0L));
        // The upgraded file takes every kind of row.
        EXPECT_TRUE(db.addMark("new.txt", 1));
        EXPECT_TRUE(db.setMarkNote("new.txt", 1, "nota"));
        EXPECT_TRUE(db.addRecordingNote("new.txt", "nota"));
        // Works on the row the line above has added. In the upgraded cases it writes to knob
        // columns that did not exist before the check.
        EXPECT_TRUE(db.setKnobSettings("new.txt", {1, 2, 3, 4}));
    }
}

TEST(AnnotationSchema, UpgradedRowsKeepTheirValues) {
    TempFolder folder;
    // Both tables are short of columns: RegInfo lacks the four knobs and marker lacks MarkNote.
    ExecuteSql(DatabaseIn(folder.path()),
               "CREATE TABLE RegInfo (NomeFile VARCHAR(50), RegNote TEXT);"
               "INSERT INTO RegInfo VALUES ('old.txt', 'nota vecchia');"
               "CREATE TABLE marker (NomeFile VARCHAR(50), NumeroRecord INTEGER);"
               "INSERT INTO marker VALUES ('old.txt', 7);");
    AnnotationDb db(folder.path());
    ASSERT_TRUE(db.checkAnnotationDb());

    Result<std::vector<RecordingInfoRow>> info = db.findRecordingInfo("old.txt");
    ASSERT_TRUE(info);
    // Columns added to an old row hold null, so the knobs read as not set rather than as 0.
    EXPECT_THAT(info.value(),
                ElementsAre(RecordingInfoRow{"old.txt", "nota vecchia", {}, {}, {}, {}}));
    Result<std::vector<MarkRow>> marks = db.findMark("old.txt", 7);
    ASSERT_TRUE(marks);
    // The same holds for the comment of an old mark: none, not an empty one.
    EXPECT_THAT(marks.value(), ElementsAre(MarkRow{"old.txt", 7, std::nullopt}));
}

TEST(AnnotationSchema, ColumnsWrittenInCapitalsAreReadAndWrittenByName) {
    TempFolder folder;
    // The columns stand in reverse order, so the values 4, 3, 2, 1 put 1 in MG1 and 4 in MR2. Code
    // that read or wrote by position would mix up knobs, note and title.
    ExecuteSql(DatabaseIn(folder.path()),
               "CREATE TABLE REGINFO (MR2 SMALLINT, MR1 SMALLINT, MG2 SMALLINT, MG1 SMALLINT,"
               " REGNOTE TEXT, NOMEFILE VARCHAR(50));"
               "INSERT INTO REGINFO VALUES (4, 3, 2, 1, 'nota', 'old.txt');"
               "CREATE TABLE MARKER (MARKNOTE TEXT, NUMERORECORD INTEGER, NOMEFILE VARCHAR(50));"
               "INSERT INTO MARKER VALUES ('kept', 7, 'old.txt');");
    AnnotationDb db(folder.path());
    ASSERT_TRUE(db.checkAnnotationDb());

    ASSERT_TRUE(db.setMarkNote("old.txt", 7, "changed"));
    ASSERT_TRUE(db.setKnobSettings("old.txt", {5, 6, 7, 8}));

    Result<std::vector<MarkRow>> marks = db.findMark("old.txt", 7);
    ASSERT_TRUE(marks);
    EXPECT_THAT(marks.value(), ElementsAre(MarkRow{"old.txt", 7, "changed"}));
    Result<std::vector<RecordingInfoRow>> info = db.findRecordingInfo("old.txt");
    ASSERT_TRUE(info);
    // The new knobs come back in the order they were given, and the note and title beside them are
    // untouched.
    EXPECT_THAT(info.value(), ElementsAre(RecordingInfoRow{"old.txt", "nota", 5, 6, 7, 8}));
}

TEST(AnnotationSchema, ASecondStartLeavesACompleteFileByteForByte) {
    TempFolder folder;
    const std::string path = DatabaseIn(folder.path());
    {
        // The inner block destroys the first connection before the bytes are read, so the file is
        // no longer in use at that point.
        AnnotationDb first(folder.path());
        ASSERT_TRUE(first.checkAnnotationDb());
        ASSERT_TRUE(first.addMark("a.txt", 3));
        ASSERT_TRUE(first.addRecordingNote("a.txt", "nota"));
    }
    // The file already holds a mark and a note, so the comparison covers stored rows as well as
    // the schema.
    const std::string before = testing::ReadText(path);

    AnnotationDb second(folder.path());
    Status checked = second.checkAnnotationDb();

    ASSERT_TRUE(checked) << checked.message();
    // Released before reading, so that the comparison sees the file as the second start leaves it.
    second.release();
    EXPECT_EQ(testing::ReadText(path), before);
}

TEST(AnnotationSchema, AFileDeletedAfterReleaseIsRecreatedByTheNextMark) {
    TempFolder folder;
    const std::string path = DatabaseIn(folder.path());
    AnnotationDb db(folder.path());
    ASSERT_TRUE(db.checkAnnotationDb());
    ASSERT_TRUE(db.addMark("a.txt", 10));
    db.release();
    EXPECT_FALSE(db.isOpen());
    std::filesystem::remove(path);

    // No open call stands between the release and this one: addMark must open the database itself
    // and, with the file gone, create it and its tables first.
    Status added = db.addMark("a.txt", 20);

    ASSERT_TRUE(added) << added.message();
    EXPECT_TRUE(db.isOpen());
    // NomeFile first shows that the file was made again as openAnnotationDb does it, not as the
    // start-up check does.
    EXPECT_EQ(ColumnsOf(path, "RegInfo"), kRegInfoNomeFileFirst);
    Result<std::vector<MarkListRow>> marks = db.listMarks("a.txt");
    ASSERT_TRUE(marks);
    // Mark 10 went with the deleted file. The new one holds only what was written after the
    // deletion.
    EXPECT_THAT(marks.value(), ElementsAre(MarkListRow{"a.txt", 20, std::nullopt}));
}

// On this system a file can be deleted under an open connection; what is
// written afterwards must land in a file one can find, not in the deleted one.
TEST(AnnotationSchema, AFileDeletedWhileOpenIsRecreatedByTheNextMark) {
    TempFolder folder;
    const std::string path = DatabaseIn(folder.path());
    AnnotationDb db(folder.path());
    ASSERT_TRUE(db.checkAnnotationDb());
    // Unlike in the test before, db is not released and still counts as open, so addMark has to
    // find out by itself that its file is gone.
    std::filesystem::remove(path);

    ASSERT_TRUE(db.addMark("a.txt", 20));

    ASSERT_TRUE(std::filesystem::exists(path));
    // A second connection opens the file by its path and so cannot see rows left behind in the
    // deleted one. Reading through db would not prove where the mark went.
    AnnotationDb reader(folder.path());
    Result<std::vector<MarkRow>> marks = reader.findMark("a.txt", 20);
    ASSERT_TRUE(marks);
    EXPECT_EQ(marks.value().size(), 1u);
}

TEST(AnnotationSchema, ReleaseThenOpenAnnotationDbKeepsTheRows) {
    TempFolder folder;
    AnnotationDb db(folder.path());
    ASSERT_TRUE(db.checkAnnotationDb());
    ASSERT_TRUE(db.addMark("a.txt", 10));
    db.release();

    // Must open the file that is there and leave its contents alone; if it made a new one, the
    // mark added before the release would be missing below.
    ASSERT_TRUE(db.openAnnotationDb());

    Result<std::vector<MarkListRow>> marks = db.listMarks("a.txt");
    ASSERT_TRUE(marks);
    EXPECT_EQ(marks.value().size(), 1u);
    EXPECT_THAT(ColumnsOf(DatabaseIn(folder.path()), "RegInfo"), ::testing::Not(IsEmpty()));
}

}  // namespace
}  // namespace virelo
