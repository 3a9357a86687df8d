// The menu flows "Esporta EDF+…" and "Esporta CSV…", run headless with
// scripted dialogs: what the user is asked and told, the files written, the
// please-wait window.

#include <gtest/gtest.h>

#include <filesystem>

#include "annotations/annotation_db.h"
#include "app/export_actions.h"
#include "tests/export/edf_test_reader.h"
#include "tests/export/export_fixture.h"
#include "tests/recording/recording_test_support.h"
#include "tests/support/event_pump.h"
#include "tests/support/scripted_dialogs.h"

namespace virelo {
namespace {

using testing::FixtureRecording;
using testing::ReadText;
using testing::TempFolder;
using testing::WriteFixtureRecording;

// Runs ExportActions with scripted dialogs on a recording of three data records, with one
// annotated mark. The order of the members matters: recording_ and db_ need their folders, and
// actions_ is built from dialogs_, wait_ and db_, so it must come after them and is destroyed
// before them.
class ExportActionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QObject::connect(&actions_, &ExportActions::finished,
                         [this](bool exported) { finished_.push_back(exported); });
        WriteFixtureRecording(recording_, FixtureRecording{});
        ASSERT_TRUE(db_.checkAnnotationDb());
        // File record 1 is the header, so record 3 is the second data record, which starts 512
        // samples or 5.12 s into the recording.
        ASSERT_TRUE(db_.addMark("prova.txt", 3));
        ASSERT_TRUE(db_.setMarkNote("prova.txt", 3, "foglia"));
    }

    // Runs until the flow has ended; false when it ends with nothing written.
    bool waitForEnd() {
        // Also works when the flow ended before this call, since the signal is already in
        // finished_. The list is emptied afterwards so that a test can run a second export and
        // wait again.
        EXPECT_TRUE(testing::PumpUntil([&] { return !finished_.empty(); }));
        EXPECT_FALSE(actions_.busy());
        EXPECT_FALSE(wait_.isVisible());
        const bool exported = !finished_.empty() && finished_.front();
        finished_.clear();
        return exported;
    }

    QString path(const std::string& name) { return QString::fromStdString(folder_ / name); }

    TempFolder folder_;
    // The annotation database has its own folder, so that the listings of folder_ show just the
    // recordings and the exported files.
    TempFolder home_;
    std::string recording_ = folder_ / "prova.txt";
    AnnotationDb db_{home_.path()};
    ScriptedDialogs dialogs_;
    WaitWindow wait_;
    ExportActions actions_{dialogs_, wait_, db_};
    std::vector<bool> finished_;  // finished
};

TEST_F(ExportActionsTest, EdfExportRunsBehindThePleaseWaitWindowAndSaysWhereItWent) {
    // Answers are queued before the flow starts and used in the order the dialogs open: first the
    // recording to read, then the output name.
    dialogs_.answerFile(path("prova.txt"));
    dialogs_.answerFile(path("uscita"));  // typed without extension
    actions_.exportEdf();
    EXPECT_TRUE(wait_.isVisible());  // the export goes on between events
    EXPECT_TRUE(actions_.busy());
    ASSERT_TRUE(waitForEnd());

    // The open dialog, the save dialog and the closing message, in that order. ASSERT stops here
    // if one is missing, because the indexes below would run past the end.
    ASSERT_EQ(dialogs_.shown().size(), 3u);
    EXPECT_EQ(dialogs_.shown()[0].kind, ScriptedDialogs::Shown::Kind::OpenFile);
    EXPECT_EQ(dialogs_.shown()[0].text, "Text files (*.txt)|*.txt");
    EXPECT_EQ(dialogs_.shown()[1].kind, ScriptedDialogs::Shown::Kind::SaveFile);
    EXPECT_EQ(dialogs_.shown()[1].text, "File EDF+ (*.edf)|*.edf");
    EXPECT_EQ(dialogs_.shown()[1].proposedName, "prova.edf");
    EXPECT_EQ(dialogs_.messages(),
              QStringList{"Esportazione EDF+ completata:\r\n" + path("uscita.edf")});
    EXPECT_EQ(dialogs_.shown()[2].icon, BoxIcon::Information);

    std::string error;
    auto file = testing::ReadEdf(folder_ / "uscita.edf", &error);
    ASSERT_TRUE(file) << error;
    // The mark is on sample 512 and the EDF records hold 64 samples, so its note belongs in record
    // 512 / 64 = 8, counted from 0.
    EXPECT_NE(file->annotationRecords[8].find("foglia"), std::string::npos);
    // The full listing would also show a temporary file left behind, and that ".edf" was added to
    // the typed name.
    EXPECT_EQ(folder_.names(), (std::vector<std::string>{"prova.txt", "uscita.edf"}));
}

TEST_F(ExportActionsTest, CsvExportAsksBeforeReplacingItsMarksFile) {
    // Just the marks file exists, not dati.csv, so the question can only come from the export's
    // check of the companion files it would write.
    testing::WriteBytes(folder_ / "dati_marks.csv", {'x'});

    dialogs_.answerFile(path("prova.txt"));
    dialogs_.answerFile(path("dati.csv"));
    dialogs_.answerNo();
    actions_.exportCsv();
    // Answering no must end the whole export, not just skip the marks file: no message, the old
    // content kept, and no dati.csv in the listing.
    EXPECT_FALSE(waitForEnd());
    EXPECT_EQ(dialogs_.shown()[1].proposedName, "prova.csv");
    EXPECT_EQ(dialogs_.questions(), QStringList{"Il file " + path("dati_marks.csv") +
                                                " esiste già.\r\nVuoi sostituirlo?"});
    EXPECT_TRUE(dialogs_.messages().isEmpty());
    EXPECT_EQ(ReadText(folder_ / "dati_marks.csv"), "x");
    EXPECT_EQ(folder_.names(), (std::vector<std::string>{"dati_marks.csv", "prova.txt"}));

    // The refused export used up its answers and the flow starts again from the first dialog, so
    // all of them are queued anew.
    dialogs_.answerFile(path("prova.txt"));
    dialogs_.answerFile(path("dati.csv"));
    dialogs_.answerYes();
    actions_.exportCsv();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(dialogs_.messages(),
              QStringList{"Esportazione CSV completata:\r\n" + path("dati.csv") + "\r\n" +
                          path("dati_marks.csv") + "\r\n" + path("dati_info.csv")});
    // The time follows from the record number: (3 - 2) × 512 samples × 10 ms = 5.12 s.
    EXPECT_EQ(ReadText(folder_ / "dati_marks.csv"), "record,time_s,comment\r\n3,5.12,foglia\r\n");
}

TEST_F(ExportActionsTest, CancelledDialogsEndTheFlowQuietly) {
    // With no answer queued, the dialog counts as cancelled. The second run queues one answer, so
    // it gets past the open dialog and is cancelled at the save dialog.
    actions_.exportEdf();  // the file dialog cancelled
    EXPECT_FALSE(waitForEnd());
    dialogs_.answerFile(path("prova.txt"));
    actions_.exportCsv();  // the save dialog cancelled
    EXPECT_FALSE(waitForEnd());
    EXPECT_TRUE(dialogs_.messages().isEmpty());
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"prova.txt"});
}

TEST_F(ExportActionsTest, FailuresAreToldAndLeaveNothing) {
    // The recording itself chosen as the output.
    const std::string named = folder_ / "registrazione.edf";
    // A copy of the recording under an .edf name lets the same path be given both as the source
    // and as an EDF output.
    std::filesystem::copy_file(recording_, named);
    dialogs_.answerFile(QString::fromStdString(named));
    dialogs_.answerFile(QString::fromStdString(named));
    actions_.exportEdf();
    EXPECT_FALSE(waitForEnd());
    // A recording with no data record.
    FixtureRecording empty;
    // Leaves a file with its header record alone, which opens as a recording but has nothing to
    // export.
    empty.dataRecords = 0;
    WriteFixtureRecording(folder_ / "vuota.txt", empty);
    dialogs_.answerFile(path("vuota.txt"));
    dialogs_.answerFile(path("vuota.edf"));
    actions_.exportEdf();
    EXPECT_FALSE(waitForEnd());

    ASSERT_EQ(dialogs_.messages().size(), 2);
    EXPECT_EQ(dialogs_.messages()[0],
              "Il file " + QString::fromStdString(named) +
                  " è la registrazione stessa: scegliere un altro nome per l'esportazione");
    EXPECT_EQ(dialogs_.messages()[1],
              "La registrazione " + path("vuota.txt") + " non contiene dati da esportare");
    EXPECT_EQ(dialogs_.shown().back().icon, BoxIcon::Critical);
    // Neither failure may leave a file, so vuota.edf must be absent, and the recording chosen as
    // its own output must still equal the original byte for byte.
    EXPECT_EQ(folder_.names(),
              (std::vector<std::string>{"prova.txt", "registrazione.edf", "vuota.txt"}));
    EXPECT_EQ(ReadText(named), ReadText(recording_));
}

TEST_F(ExportActionsTest, SecondExportWaitsForTheFirstAndMarksOutsideAreTold) {
    // The data records are file records 2 to 4. Mark 9 can't be placed and is counted in the final
    // message, while mark 3 is still exported.
    ASSERT_TRUE(db_.addMark("prova.txt", 9));  // beyond the three data records
    dialogs_.answerFile(path("prova.txt"));
    dialogs_.answerFile(path("a.edf"));
    actions_.exportEdf();
    // No answers are queued for this call because it must be refused before a dialog opens. Its
    // message therefore comes first, ahead of the one that ends the running export.
    actions_.exportCsv();  // while the first runs
    // waitForEnd looks at the first end reported, so this also checks that the refused call did
    // not report a failed end before the running export had finished.
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(dialogs_.messages().size(), 2);
    EXPECT_EQ(dialogs_.messages()[0], "Un'esportazione è già in corso: attendere che finisca");
    EXPECT_EQ(dialogs_.messages()[1], "Esportazione EDF+ completata:\r\n" + path("a.edf") +
                                          "\r\n1 mark fuori dai dati della registrazione non "
                                          "sono stati esportati");
}

}  // namespace
}  // namespace virelo
