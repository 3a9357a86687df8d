// The notes, their export and the knob window as the main window offers
// them, on a real database in a temporary folder with scripted dialogs; the
// export compared byte for byte with a file built here from the stored
// rows, and with virelo-cli export; the knobs filled by a real playback.

#include "app/notes_actions.h"
#include <gtest/gtest.h>

#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <filesystem>
#include <fstream>

#include "annotations/notes_export.h"
#include "annotations/recording_notes.h"
#include "app/playback_controller.h"
#include "tests/app/app_test_support.h"
#include "tests/app/notes_actions_fixture.h"
#include "tests/playback/recording_fixture.h"
#include "tests/recording/recording_test_support.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

using testing::DefaultFixtureByte;
using testing::FakeClock;
using testing::Find;
using testing::kFixtureCreation;
using testing::NotesActionsTest;
using testing::PumpUntil;
using testing::ReadText;
using testing::TempFolder;
using testing::WriteRecordingFixture;
using testing::WriteText;

const QString kNoRecording = QStringLiteral("Per inserire le note devi prima aprire un file");
// The trailing space is part of the expected text: messages are compared whole, so trimming it
// here would fail each test that ends in a successful export.
const QString kDone = QStringLiteral("Completato ");
// Held as decoded text because of the è; the command line check turns it back into UTF-8 to look
// for the same words in the error output.
const QString kSameTitle = QString::fromUtf8(
    "Attenzione il nome del file per esportare le note e commenti è lo stesso della "
    "registrazione, devono essere diversi");

TEST_F(NotesActionsTest, NoteWithoutARecordingTellsTheUser) {
    actions_.openNotes();
    EXPECT_EQ(dialogs_.messages(), QStringList{kNoRecording});
    EXPECT_EQ(dialogs_.shown()[0].icon, BoxIcon::None);
    // The lookup goes through the main window's children by object name, so null means that no
    // notes window was created at all, not merely that it is hidden.
    EXPECT_EQ(window<NotesWindow>("frm_note"), nullptr);
}

TEST_F(NotesActionsTest, NoteOpensOneWindowThatFollowsTheRecording) {
    current_.adopt("/dati/a.txt", "a.txt", "Nome del file:a.txt");
    actions_.openNotes();
    NotesWindow* first = window<NotesWindow>("frm_note");
    ASSERT_NE(first, nullptr);
    // A second request must reuse the open window. The count of children below would be 2 if each
    // call built its own.
    actions_.openNotes();
    EXPECT_EQ(mainWindow_.findChildren<NotesWindow*>().size(), 1);
    EXPECT_TRUE(first->isVisible());

    // The text is changed while the window is open, without another openNotes call. It is held
    // with CR LF, but the label must show a bare LF.
    current_.setInfoText("Nome del file:a.txt\r\ncommento: nuovo");
    EXPECT_EQ(Find<QLabel>(*first, "lb_FileInfo").text(), "Nome del file:a.txt\ncommento: nuovo");
}

// The file the export must give, built here from the rows stored below.
std::string ExpectedSerraExport(const std::string& title) {
    // The accented letters are single bytes here (\xE8 for è) although the note is stored as
    // UTF-8, so the export has to convert. Marks come in ascending record order, a mark without a
    // note gets the " senza commento " line, and a blank line closes each mark.
    return "Nome del file: " + title +
           "\r\n"
           "Data e ora creazione file: 05/03/2007 10:00:00:100:0:20\r\n"
           "Nota con accenti: \xE8 \xE0 \xF9\r\nseconda riga\r\n"
           "-------------- Mark e commenti --------------\r\n"
           "n\xB0 record=2\r\n senza commento \r\n\r\n"
           "n\xB0 record=3\r\nfoglia mossa\r\ndopo l'irrigazione\r\n\r\n";
}

TEST_F(NotesActionsTest, ExportWritesTheStoredNoteAndMarksByteForByte) {
    const std::string path = recording("l'orto.txt");
    // Record 3 goes in before record 2, so that an export in order of insertion would not match
    // the expected file.
    ASSERT_TRUE(db_.addMark("l'orto.txt", 3));
    ASSERT_TRUE(db_.addMark("l'orto.txt", 2));
    ASSERT_TRUE(db_.setMarkNote("l'orto.txt", 3, "foglia mossa\r\ndopo l'irrigazione"));
    // The same letters as in the expected file, but in two-byte UTF-8: \xC3\xA8 here must come out
    // as \xE8 there.
    ASSERT_TRUE(SaveRecordingNote(db_, "l'orto.txt",
                                  "Nota con accenti: \xC3\xA8 \xC3\xA0 \xC3\xB9\r\nseconda riga"));
    // A mark under another title, which is also made the current recording: the export must take
    // its rows from the recording chosen in the dialog, and neither this mark nor this title may
    // appear in it.
    ASSERT_TRUE(db_.addMark("altro.txt", 2));
    current_.adopt("/dati/altro.txt", "altro.txt", "Nome del file:altro.txt");
    // Set back to zero after the adoption above, so that the counts below cover the exports alone.
    recordingChanges_ = 0;

    const std::string out = files_ / "note orto.txt";
    // A playback runs: the export asks before it ends it; No leaves all as
    // it was.
    exportAs(path, out, false);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(stops_, 0);
    EXPECT_EQ(recordingChanges_, 0);
    ASSERT_EQ(dialogs_.questions().size(), 1);
    EXPECT_EQ(dialogs_.questions()[0],
              "Esportare note e mark ferma la riproduzione in corso. Continuare?");
    // The refused export has left its own dialogs in the list, so the positions below are counted
    // from here.
    const size_t before = dialogs_.shown().size();

    exportAs(path, out);
    EXPECT_EQ(ReadText(out), ExpectedSerraExport("l'orto.txt"));
    EXPECT_EQ(dialogs_.messages(), QStringList{kDone});
    // Four dialogs in this order: open file, save file, the question about the playback, the final
    // message.
    ASSERT_EQ(dialogs_.shown().size(), before + 4);
    EXPECT_EQ(dialogs_.shown()[before].kind, ScriptedDialogs::Shown::Kind::OpenFile);
    EXPECT_EQ(dialogs_.shown()[before].text, "Text files (*.TXT)|*.txt");
    EXPECT_EQ(dialogs_.shown()[before + 1].kind, ScriptedDialogs::Shown::Kind::SaveFile);
    EXPECT_EQ(dialogs_.shown()[before + 1].text, "Text files (*.TXT)|*.txt");
    // The recording's own name would be the recording: the proposal differs.
    EXPECT_EQ(dialogs_.shown()[before + 1].proposedName, "l'orto_note.txt");
    // Stop ran once, after the user said Yes, before the file was written.
    EXPECT_EQ(stops_, 1);
    // Three of the four had been shown when the stop came: open, save and question. The final
    // message was still to come.
    EXPECT_EQ(dialogsAtStop_, before + 3);

    // The recording stays current: the next mark goes to its title.
    EXPECT_EQ(current_.path(), path);
    EXPECT_EQ(current_.title(), "l'orto.txt");
    EXPECT_EQ(current_.infoText(), "Nome del file:l'orto.txt\r\ndata e ora creazione file: " +
                                       kFixtureCreation + "\r\ncommento: fixture");
    // One change for the whole export: listeners are told once, not once for the title and again
    // for the info text.
    EXPECT_EQ(recordingChanges_, 1);
    // The fixture released the database when the stop was requested, so this also checks that it
    // can still be written to afterwards.
    ASSERT_TRUE(db_.addMark(current_.title(), 9));
    auto marks = db_.listMarks("l'orto.txt");
    ASSERT_TRUE(marks.ok());
    // Records 2 and 3 from the start of the test, plus 9 just added.
    EXPECT_EQ(marks.value().size(), 3u);

    // virelo-cli export gives the same bytes (the mark just added included).
    const std::string byWindow = files_ / "finestra.txt";
    exportAs(path, byWindow);
    const std::string byCli = files_ / "riga di comando.txt";
    std::string err;
    // A separate process, pointed at the same database folder through VIRELO_HOME, so it sees only
    // what has really been written there.
    ASSERT_EQ(runCli({"export", path, byCli}, &err), 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_EQ(ReadText(byCli), ReadText(byWindow));
    // Equal files could both lack the new mark, so its presence is checked on its own.
    EXPECT_NE(ReadText(byCli).find("n\xB0 record=9\r\n senza commento \r\n\r\n"),
              std::string::npos);
}

TEST_F(NotesActionsTest, ARecordingWithNeitherNoteNorMarksExportsFourLines) {
    // Zero data records: a recording with nothing after its header must still be accepted. The
    // third of the four lines is the empty note.
    const std::string path = recording("vuota.txt", 0);
    const std::string out = files_ / "vuota note.txt";
    exportAs(path, out);
    EXPECT_EQ(ReadText(out),
              "Nome del file: vuota.txt\r\nData e ora creazione file: " + kFixtureCreation +
                  "\r\n\r\n-------------- Mark e commenti --------------\r\n");
    EXPECT_EQ(dialogs_.messages(), QStringList{kDone});
}

TEST_F(NotesActionsTest, CancellingEitherDialogWritesNothing) {
    const std::string path = recording("serra.txt");
    current_.adopt("/dati/prima.txt", "prima.txt", "Nome del file:prima.txt");
    const std::vector<std::string> before = files_.names();

    // Only one answer is scripted, for the open dialog. The cancel must end the export before the
    // save dialog and before the question about the playback.
    dialogs_.answerCancel();
    actions_.exportNotesAndMarks();
    EXPECT_EQ(stops_, 0);
    EXPECT_EQ(current_.title(), "prima.txt") << "a cancel leaves the current recording";

    // An export file that exists, not replaced when the save dialog is
    // cancelled (its own question answered No).
    const std::string existing = files_ / "note.txt";
    WriteText(existing, "gi\xE0 qui\r\n");
    dialogs_.answerFile(QString::fromStdString(path));
    dialogs_.answerCancel();
    actions_.exportNotesAndMarks();
    EXPECT_EQ(ReadText(existing), "gi\xE0 qui\r\n");
    // The one extra name is note.txt, written by the test itself after the list was taken.
    EXPECT_EQ(files_.names().size(), before.size() + 1);
    EXPECT_TRUE(dialogs_.messages().isEmpty());
    EXPECT_EQ(current_.title(), "prima.txt") << "a cancelled save changes nothing";
    EXPECT_EQ(stops_, 0);

    // The save dialog gave an existing file: it has asked, and the file is
    // replaced by the export.
    exportAs(path, existing);
    // A search from the end limited to position 0 is a test for "starts with".
    EXPECT_EQ(ReadText(existing).rfind("Nome del file: serra.txt\r\n", 0), 0u);
    EXPECT_EQ(dialogs_.messages(), QStringList{kDone});
}

TEST_F(NotesActionsTest, AnExportFileWithTheRecordingsTitleIsRefusedInAnyFolder) {
    const std::string path = recording("serra.txt");
    const std::string recordingBytes = ReadText(path);
    TempFolder elsewhere;
    struct Case {
        const char* what;
        std::string out;
    };
    // The link has a different title but leads to the recording, so comparing names is not enough
    // to catch it: writing through it would overwrite the recording.
    std::filesystem::create_symlink(path, files_ / "collegamento.txt");
    const Case cases[] = {
        {"the recording itself", path},
        {"the same title in another folder", elsewhere / "serra.txt"},
        {"the recording under another name", files_ / "collegamento.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New dialogs and actions for each case, so that the messages compared are of this case
        // alone. No answer is scripted for the playback question, since the refusal is expected
        // before it.
        ScriptedDialogs dialogs;
        NotesActions actions({run_, current_, dialogs, db_, &mainWindow_, nullptr});
        dialogs.answerFile(QString::fromStdString(path));
        dialogs.answerFile(QString::fromStdString(c.out));
        actions.exportNotesAndMarks();
        EXPECT_EQ(dialogs.messages(), QStringList{kSameTitle});
        EXPECT_EQ(dialogs.shown().back().icon, BoxIcon::Exclamation);
    }
    EXPECT_EQ(ReadText(path), recordingBytes);
    EXPECT_TRUE(elsewhere.names().empty());

    // The command line refuses it too, with the same words.
    std::string err;
    EXPECT_NE(runCli({"export", path, elsewhere / "serra.txt"}, &err), 0);
    EXPECT_NE(err.find(kSameTitle.toStdString()), std::string::npos) << err;
    EXPECT_TRUE(elsewhere.names().empty());
}

TEST_F(NotesActionsTest, AFileThatIsNotARecordingIsToldAndNothingIsWritten) {
    const std::string earlierExport = files_ / "note vecchie.txt";
    // Longer than corto.txt below, so it is refused for its content and not its length: the two
    // expected messages differ.
    WriteText(earlierExport, std::string(5000, 'x'));
    WriteText(files_ / "vuoto.txt", "");
    WriteText(files_ / "corto.txt", std::string(4103, ' '));
    std::filesystem::create_directory(files_ / "cartella.txt");
    struct Case {
        std::string path;
        const char* says;
    };
    const Case cases[] = {
        {files_ / "manca.txt", "non esiste"},
        {files_ / "vuoto.txt", "non \xC3\xA8 una registrazione"},
        {files_ / "corto.txt", "pi\xC3\xB9 corto di un record"},
        {earlierExport, "non \xC3\xA8 una registrazione"},
        {files_ / "cartella.txt", "non \xC3\xA8 una registrazione"},
    };
    current_.adopt("/dati/prima.txt", "prima.txt", "Nome del file:prima.txt");
    // Taken after all the input files exist, so the comparison at the end shows up any file an
    // export leaves behind.
    const std::vector<std::string> before = files_.names();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ScriptedDialogs dialogs;
        NotesActions actions({run_, current_, dialogs, db_, &mainWindow_, nullptr});
        dialogs.answerFile(QString::fromStdString(c.path));
        dialogs.answerFile(QString::fromStdString(files_ / "uscita.txt"));
        actions.exportNotesAndMarks();
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_TRUE(dialogs.messages()[0].contains(QString::fromStdString(c.path)));
        EXPECT_TRUE(dialogs.messages()[0].contains(QString::fromUtf8(c.says)))
            << dialogs.messages()[0].toStdString();
        // The second answer must still be waiting: the chosen file is checked before the save
        // dialog opens.
        EXPECT_FALSE(dialogs.scriptUsedUp()) << "the export file was not asked for";

        std::string err;
        EXPECT_NE(runCli({"export", c.path, files_ / "uscita.txt"}, &err), 0);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
    EXPECT_EQ(stops_, 0);
    EXPECT_EQ(current_.title(), "prima.txt");
    EXPECT_EQ(files_.names(), before);
}

TEST_F(NotesActionsTest, TheCommandLineRefusesAnExistingFileUnlessToldToReplaceIt) {
    const std::string path = recording("serra.txt");
    const std::string out = files_ / "note.txt";
    WriteText(out, "mio");
    std::string err;
    EXPECT_NE(runCli({"export", path, out}, &err), 0);
    EXPECT_NE(err.find("esiste già"), std::string::npos) << err;
    EXPECT_EQ(ReadText(out), "mio");

    EXPECT_EQ(runCli({"export", path, out, "--replace"}, &err), 0) << err;
    EXPECT_EQ(ReadText(out),
              "Nome del file: serra.txt\r\nData e ora creazione file: " + kFixtureCreation +
                  "\r\n\r\n-------------- Mark e commenti --------------\r\n");
    // Status 2 is for a wrong call, here a missing output path, and comes with the usage line. The
    // refusals above are only required to be nonzero.
    EXPECT_EQ(runCli({"export", path}, &err), 2);
    EXPECT_NE(err.find("uso: virelo-cli export"), std::string::npos) << err;
}

TEST_F(NotesActionsTest, KnobSalvaWithoutARecordingTakesAChosenRecording) {
    const std::string path = recording("scelta.txt");
    WriteText(files_ / "lettera.txt", "cara pianta");
    actions_.showKnobWindow();
    KnobWindow* knobs = window<KnobWindow>("frm_regolazioni");
    ASSERT_NE(knobs, nullptr);
    // Set once for both attempts: the refused one must leave the values in the window, because the
    // second click stores them.
    knobs->setKnobs({4, 5, 6, 7});

    dialogs_.answerFile(QString::fromStdString(files_ / "lettera.txt"));
    Find<QPushButton>(*knobs, "cmd_salva").click();
    EXPECT_TRUE(dialogs_.messages().last().contains(QString::fromUtf8("non è una registrazione")));
    // The refused file must not become the current recording, or the next click would save under
    // its title without asking for a file.
    EXPECT_TRUE(current_.empty());
    EXPECT_EQ(recordingChanges_, 0);

    dialogs_.answerFile(QString::fromStdString(path));
    Find<QPushButton>(*knobs, "cmd_salva").click();
    EXPECT_EQ(current_.title(), "scelta.txt");
    EXPECT_EQ(recordingChanges_, 1);
    EXPECT_EQ(dialogs_.messages().last(), "Regolazioni salvate");
    // Read back from the database by title, so the check does not depend on what the window shows.
    auto stored = LoadKnobSettings(db_, "scelta.txt");
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored.value(), (KnobSettings{4, 5, 6, 7}));
}

}  // namespace
}  // namespace virelo
