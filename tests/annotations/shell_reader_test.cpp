// The file read and written by an independent program, the sqlite3 shell:
// what the program stores is what is in the file, and the file's schema
// needs nothing of the program's own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "annotations/annotation_db.h"
#include "tests/annotations/annotation_test_support.h"

namespace virelo {
namespace {

using testing::RunProgram;
using testing::TempFolder;

// Runs SQL in the sqlite3 shell. The queries below write every value with
// quote(), as an SQL literal, so that NULL, empty text and quotes are told
// apart (line breaks stay as they are inside the literal).
std::string Shell(const std::string& path, const std::string& sql) {
    testing::ProgramRun run = RunProgram({"sqlite3", "-batch", "-bail", path, sql});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return run.out;
}

TEST(ShellReader, TheShellReadsWhatTheProgramStored) {
    TempFolder folder;
    AnnotationDb db(folder.path());
    ASSERT_TRUE(db.checkAnnotationDb());
    ASSERT_TRUE(db.addMark("l'uva \"nera\".txt", 30));
    ASSERT_TRUE(db.addMark("l'uva \"nera\".txt", 10));
    ASSERT_TRUE(db.setMarkNote("L'UVA \"NERA\".TXT", 10, "un po' di \"sole\"\r\ndopo"));
    ASSERT_TRUE(db.addMark("Misura È.txt", 7));
    ASSERT_TRUE(db.setMarkNote("misura è.txt", 7, ""));
    ASSERT_TRUE(db.addRecordingNote("l'uva \"nera\".txt", "nota"));
    ASSERT_TRUE(db.addKnobSettings("Misura È.txt", {0, 11, 5, 6}));

    EXPECT_EQ(Shell(db.filePath(),
                    "SELECT quote(NomeFile), quote(NumeroRecord), quote(MarkNote) FROM marker "
                    "ORDER BY rowid"),
              "'l''uva \"nera\".txt'|30|NULL\n"
              "'l''uva \"nera\".txt'|10|'un po'' di \"sole\"\r\ndopo'\n"
              "'Misura È.txt'|7|''\n");
    EXPECT_EQ(Shell(db.filePath(),
                    "SELECT quote(NomeFile), quote(RegNote), quote(mG1), quote(mG2), quote(mR1), "
                    "quote(mR2) FROM RegInfo ORDER BY rowid"),
              "'l''uva \"nera\".txt'|'nota'|NULL|NULL|NULL|NULL\n"
              "'Misura È.txt'|NULL|0|11|5|6\n");
}

TEST(ShellReader, RowsTheShellWritesAreFoundThroughTheIndex) {
    TempFolder folder;
    AnnotationDb db(folder.path());
    ASSERT_TRUE(db.checkAnnotationDb());
    db.release();

    Shell(db.filePath(),
          "INSERT INTO marker VALUES ('MISURA È.TXT', 4, 'dalla shell');"
          "INSERT INTO marker VALUES ('\u017Fonda.txt', 8, NULL);");
    EXPECT_EQ(Shell(db.filePath(), "PRAGMA integrity_check"), "ok\n");

    EXPECT_THAT(testing::ValueOf(db.findMark("misura è.txt", 4)),
                ::testing::ElementsAre(MarkRow{"MISURA È.TXT", 4, "dalla shell"}));
    EXPECT_EQ(testing::ValueOf(db.nextMark("SONDA.TXT", 0)).size(), 1u);
}

}  // namespace
}  // namespace virelo
