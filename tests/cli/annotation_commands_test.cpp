// virelo-cli marks and info-db, run as a user or a script runs them, on a
// folder named by VIRELO_HOME.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "annotations/annotation_db.h"
#include "tests/annotations/annotation_test_support.h"

namespace virelo {
namespace {

using testing::ColumnsOf;
using ::testing::HasSubstr;
using testing::ProgramRun;
using testing::RunProgram;
using testing::TempFolder;

// Runs the command-line program as a separate process on a temporary data folder and checks its
// exit status, standard output and standard error. Each test first prepares the folder, through
// the annotation database class, with plain SQL or with a text file, then calls this helper with
// the command's arguments. The helper puts the program's path in front of them and passes the
// folder as home. Status 0 means success, 1 a failure or nothing found, and 2 a wrong call.
ProgramRun Cli(const std::string& home, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {VIRELO_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, home);
}

TEST(AnnotationCli, MarksAreListedAscendingOnePerLine) {
    TempFolder folder;
    {
        // The inner block closes this connection before the program opens the same file.
        AnnotationDb db(folder.path());
        ASSERT_TRUE(db.checkAnnotationDb());
        // Added out of order, so the ascending output cannot come from the order of insertion.
        for (std::int32_t record : {30, 10, 20, 40}) {
            ASSERT_TRUE(db.addMark("l'orto.txt", record));
        }
        ASSERT_TRUE(db.setMarkNote("l'orto.txt", 30, "riga 1\r\nriga 2\nriga 3"));
        ASSERT_TRUE(db.setMarkNote("l'orto.txt", 20, "con \"virgolette\"\te tab"));
        ASSERT_TRUE(db.setMarkNote("l'orto.txt", 40, ""));
        // A mark of another recording; its 15 must not appear in the list.
        ASSERT_TRUE(db.addMark("altro.txt", 15));
    }
    // A row another program wrote without a record number.
    testing::ExecuteSql(testing::DatabaseIn(folder.path()),
                        "INSERT INTO marker VALUES ('l''orto.txt', NULL, 'senza numero')");

    // The title is given in capitals and still matches, and its apostrophe has to pass through the
    // query as plain text.
    ProgramRun run = Cli(folder.path(), {"marks", "L'ORTO.TXT"});

    EXPECT_EQ(run.status, 0) << run.err;
    // The row with a NULL record comes first, with an empty number column. Line breaks in a note,
    // \r\n as well as \n, are printed as a backslash and an n, so one mark stays on one line.
    EXPECT_EQ(run.out,
              "\tsenza numero\n"
              "10\t\n"
              "20\tcon \"virgolette\"\\te tab\n"  // a tab in a comment cannot split the columns
              "30\triga 1\\nriga 2\\nriga 3\n"
              "40\t\n");
    EXPECT_EQ(run.err, "");
}

TEST(AnnotationCli, InfoDbPrintsTheNoteAndTheKnobs) {
    TempFolder folder;
    {
        AnnotationDb db(folder.path());
        ASSERT_TRUE(db.checkAnnotationDb());
        ASSERT_TRUE(db.addRecordingNote("Misura È.txt", "prima\r\nseconda"));
        // This recording already has a row from its note, and the knobs must join it without
        // losing the text. The next call makes a row with knobs alone, which prints an empty note.
        ASSERT_TRUE(db.setKnobSettings("Misura È.txt", {0, 11, 3, 7}));
        ASSERT_TRUE(db.addKnobSettings("solo manopole.txt", {1, 2, 3, 4}));
    }
    struct Case {
        const char* title;
        const char* expected;
        int status = 0;
    };
    // The first title differs from the stored one in case, including È against è, which a
    // comparison of ASCII letters alone would miss.
    const Case cases[] = {
        {"misura è.txt", "note: prima\\nseconda\nmG1: 0\nmG2: 11\nmR1: 3\nmR2: 7\n"},
        {"solo manopole.txt", "note: \nmG1: 1\nmG2: 2\nmR1: 3\nmR2: 4\n"},
        {"nessuna.txt", "", 1},  // nothing stored: said on standard error
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ProgramRun run = Cli(folder.path(), {"info-db", c.title});
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.expected);
    }
}

TEST(AnnotationCli, AnOldFileIsUpgradedAsAtStartUp) {
    TempFolder folder;
    const std::string path = testing::DatabaseIn(folder.path());
    // An older layout: two columns in RegInfo and no marker table.
    testing::ExecuteSql(path,
                        "CREATE TABLE RegInfo (NomeFile VARCHAR(50), RegNote TEXT);"
                        "INSERT INTO RegInfo VALUES ('a.txt', 'vecchia');");

    ProgramRun info = Cli(folder.path(), {"info-db", "a.txt"});
    ProgramRun marks = Cli(folder.path(), {"marks", "a.txt"});

    EXPECT_EQ(info.status, 0) << info.err;
    // The added knob columns hold no value for the old row and are printed blank, not as 0, so
    // "never stored" stays visible.
    EXPECT_EQ(info.out, "note: vecchia\nmG1: \nmG2: \nmR1: \nmR2: \n");
    EXPECT_EQ(marks.status, 0) << marks.err;
    EXPECT_EQ(marks.out, "");
    // The two old columns plus one for each of the four knobs; the marker table is created with
    // three.
    EXPECT_EQ(ColumnsOf(path, "RegInfo").size(), 6u);
    EXPECT_EQ(ColumnsOf(path, "marker").size(), 3u);
}

TEST(AnnotationCli, FailuresGoToStandardErrorWithAFailingStatus) {
    TempFolder folder;
    testing::WriteText(folder / "virelo.db", "testo qualsiasi");
    // A folder everyone may write into, with a database planted in it.
    const std::string open = folder / "aperta";
    // The mode is set in a separate step because the permissions of a newly created folder are cut
    // down by the umask.
    std::filesystem::create_directory(open);
    ::chmod(open.c_str(), 0777);
    {
        // A real mark is stored, so if the program did read this folder, its output would not be
        // empty.
        AnnotationDb planted(open);
        ASSERT_TRUE(planted.addMark("a.txt", 3));
    }
    struct Case {
        std::string home;
        std::vector<std::string> args;
        std::string error;
        int status = 1;  // 2: called wrongly
    };
    // Status 1 is for a folder or file that cannot be used, 2 for wrong arguments. The wrong calls
    // run on the folder with the bad database, yet report the usage error: arguments are checked
    // first.
    const std::vector<Case> cases = {
        {folder.path(), {"marks", "a.txt"}, "non è un database"},
        {folder.path(), {"info-db", "a.txt"}, "non è un database"},
        {folder / "missing",
         {"marks", "a.txt"},
         "la cartella dei dati " + folder / "missing" + " non esiste"},
        {folder.path(), {"marks"}, "uso: virelo-cli marks TITOLO|REGISTRAZIONE", 2},
        {folder.path(), {"info-db", "a.txt", "b.txt"}, "uso: virelo-cli info-db TITOLO", 2},
        {folder.path(), {"marks", "--tutti", "a.txt"}, "opzione sconosciuta '--tutti'", 2},
        {open,
         {"marks", "a.txt"},
         "(VIRELO_HOME) non si può usare (altri utenti possono scriverci)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " in " + c.home);
        ProgramRun run = Cli(c.home, c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        EXPECT_THAT(run.err, HasSubstr(c.error));
    }
    // The file that is no database must be left byte for byte as it was, neither replaced nor
    // upgraded.
    EXPECT_EQ(testing::ReadText(folder / "virelo.db"), "testo qualsiasi");
}

// The reading commands make no database: in a folder without one they find
// nothing, and leave the folder as it was.
TEST(AnnotationCli, ReadingCommandsMakeNoDatabase) {
    TempFolder folder;
    ProgramRun marks = Cli(folder.path(), {"marks", "a.txt"});
    // An empty list of marks is a valid answer with status 0, while info-db below treats nothing
    // stored as a failure.
    EXPECT_EQ(marks.status, 0) << marks.err;
    EXPECT_EQ(marks.out, "");
    // Nothing stored is said, not shown as blank values.
    ProgramRun info = Cli(folder.path(), {"info-db", "a.txt"});
    EXPECT_EQ(info.status, 1);
    EXPECT_EQ(info.out, "");
    EXPECT_EQ(info.err, "virelo-cli: nessuna nota né regolazione salvata per a.txt\n");
    // Checked after both commands, so neither of them left a database or any other file behind.
    EXPECT_TRUE(folder.names().empty());
}

}  // namespace
}  // namespace virelo
