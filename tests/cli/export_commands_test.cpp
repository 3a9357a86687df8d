// virelo-cli export-edf and export-csv, run as a script would run them, with
// the annotation database in a folder named by VIRELO_HOME.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "annotations/annotation_db.h"
#include "tests/export/edf_test_reader.h"
#include "tests/export/export_fixture.h"
#include "tests/recording/recording_test_support.h"

namespace virelo {
namespace {

using testing::CrLfLines;
using testing::FixtureRecording;
using testing::ProgramRun;
using testing::ReadText;
using testing::RunProgram;
using testing::TempFolder;
using testing::WriteFixtureRecording;

// Runs export-edf and export-csv on a small recording whose mark and note were stored beforehand,
// then checks the files, the printed paths and the refusals. SetUp writes the recording and fills
// the database through AnnotationDb; the program, a separate process, finds both through the path
// given and VIRELO_HOME. The annotations are stored under the recording's file name, so the title
// used in SetUp and the name of recording_ must stay the same.
class ExportCliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFixtureRecording(recording_, FixtureRecording{});
        AnnotationDb db(home_.path());
        ASSERT_TRUE(db.checkAnnotationDb());
        ASSERT_TRUE(db.addMark("serra.txt", 3));
        ASSERT_TRUE(db.setMarkNote("serra.txt", 3, "foglia mossa"));
        ASSERT_TRUE(db.addRecordingNote("serra.txt", "notte calma"));
    }

    ProgramRun cli(const std::vector<std::string>& args) {
        // env hands VIRELO_HOME to the child only, so the tests do not depend on the environment
        // they are started from.
        std::vector<std::string> argv = {"/usr/bin/env", "VIRELO_HOME=" + home_.path(), VIRELO_CLI};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv);
    }

    TempFolder home_;
    TempFolder folder_;
    // Uses folder_ and therefore has to be declared after it.
    std::string recording_ = folder_ / "serra.txt";
};

TEST_F(ExportCliTest, ExportsEdfWithTheStoredMarksAndNote) {
    const std::string out = folder_ / "serra.edf";
    ProgramRun run = cli({"export-edf", recording_, out});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, out + "\n");
    EXPECT_EQ(run.err, "");
    std::string error;
    auto file = testing::ReadEdf(out, &error);
    ASSERT_TRUE(file) << error;
    // The note belongs to the start of the recording and so to the first annotation record. The
    // mark at 5.12 s is looked for in the ninth.
    const std::string annotations = file->annotationRecords[0] + file->annotationRecords[8];
    // The length is 3 + 11 + 1 = 15: "+0" with its 0x14, the text, and the closing 0x14.
    EXPECT_NE(annotations.find(std::string("+0\x14notte calma\x14", 15)), std::string::npos);
    // The literal is split because in "\x14foglia" the "f" would be read as one more hex digit.
    // The text has 19 bytes, so a length of 20 takes in the literal's final zero byte, which in
    // EDF+ ends an annotation.
    EXPECT_NE(annotations.find(std::string("+5.12\x14"
                                           "foglia mossa\x14",
                                           20)),
              std::string::npos);
}

TEST_F(ExportCliTest, ExportsCsvAndItsMarksFile) {
    const std::string out = folder_ / "serra.csv";
    ProgramRun run = cli({"export-csv", recording_, out});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              out + "\n" + folder_ / "serra_marks.csv" + "\n" + folder_ / "serra_info.csv" + "\n");
    // One line of column names and three data records of 512 samples: 1537 lines.
    EXPECT_EQ(CrLfLines(ReadText(out)).size(), 1u + 3 * 512);
    EXPECT_EQ(ReadText(folder_ / "serra_marks.csv"),
              "record,time_s,comment\r\n3,5.12,foglia mossa\r\n");
}

TEST_F(ExportCliTest, RefusesToReplaceAndReportsErrorsOnStandardError) {
    // Only the marks file of c.csv is planted, not c.csv itself: one existing companion file is
    // enough to refuse the whole export.
    testing::WriteBytes(folder_ / "c_marks.csv", {'x'});
    testing::WriteBytes(folder_ / "e.edf", {'x'});
    struct Case {
        std::vector<std::string> args;
        std::string error;  // part of standard error
        // Rows that leave this out expect 1, an export that was understood but could not be done.
        int status = 1;     // 2: called wrongly
    };
    const Case cases[] = {
        {{"export-edf", recording_, folder_ / "e.edf"}, "e.edf esiste già"},
        {{"export-csv", recording_, folder_ / "c.csv"}, "c_marks.csv esiste già"},
        {{"export-edf", folder_ / "manca.txt", folder_ / "m.edf"}, "manca.txt"},
        {{"export-edf", recording_}, "uso: virelo-cli export-edf REGISTRAZIONE OUT", 2},
        {{"export-csv"}, "uso: virelo-cli export-csv REGISTRAZIONE OUT", 2},
        {{"export-csv", recording_, folder_ / "i.csv", "--locale", "fr"}, "--locale vuole it", 2},
        {{"export-csv", recording_, folder_ / "i.csv", "--locale"}, "vuole un valore", 2},
        {{"export-edf", recording_, folder_ / "no/such/folder/x.edf"}, "x.edf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        ProgramRun run = cli(c.args);
        EXPECT_EQ(run.status, c.status);
        // The paths are printed only for files that were written, so a script reading standard
        // output gets nothing from a failed run.
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    }
    EXPECT_EQ(ReadText(folder_ / "e.edf"), "x");
    // No c.csv, m.edf or i.csv: the refused runs left no partial output, and the planted files are
    // still the only ones beside the recording.
    EXPECT_EQ(folder_.names(), (std::vector<std::string>{"c_marks.csv", "e.edf", "serra.txt"}));
}

// The temporary file an export left when it was killed is removed by the
// next export to that name; one of a program still running is left alone.
TEST_F(ExportCliTest, TheNextExportRemovesWhatADeadExportLeftBehind) {
    pid_t gone = fork();
    // _exit skips the exit handlers and stream buffers that the child copied from the test
    // process, which would otherwise run or be flushed twice.
    if (gone == 0)
        _exit(0);
    // Until it is waited for, an ended child still holds its process id and would not count as
    // gone.
    waitpid(gone, nullptr, 0);  // a process id no program has now
    // The temporary name is a dot, the output's name, the process id of the writer, a number and
    // ".part". The id is what tells a dead export's file from a live one's.
    const std::string dead = folder_ / (".serra.csv." + std::to_string(gone) + ".0.part");
    // The test's own id, which is sure to belong to a running program during the export.
    const std::string alive = folder_ / (".serra.csv." + std::to_string(getpid()) + ".0.part");
    // Begins like a temporary file but has no process id or ".part", so it must be left alone.
    const std::string other = folder_ / ".serra.csv.appunti";
    for (const std::string& planted : {dead, alive, other})
        testing::WriteText(planted, std::string(4096, 'x'));
    ProgramRun run = cli({"export-csv", recording_, folder_ / "serra.csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(alive));
    EXPECT_TRUE(std::filesystem::exists(other));
}

}  // namespace
}  // namespace virelo
