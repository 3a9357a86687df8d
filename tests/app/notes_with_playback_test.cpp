// The knob window and the notes window beside a real playback, wired as
// the main window wires them.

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

// Playback wired as the main window wires it: its knob settings go to the
// knob window; the notes window follows the current recording by itself.
class NotesWithPlaybackTest : public NotesActionsTest {
  protected:
    // The two playback members are built on the base fixture's run_, current_, dialogs_ and db_,
    // which exist before this constructor body runs.
    NotesWithPlaybackTest()
        : elapsed_(clock_),
          playback_(PlaybackController::Parts{run_, current_, dialogs_, db_, elapsed_, pager_}) {
        run_.becomeIdle();
        playback_.setSpeed(0);
        // Sender and receiver live in one thread, so the slot runs inside the emit: the knob
        // window has its new values by the time play() below returns.
        QObject::connect(&playback_, &PlaybackController::knobSettingsFound, &actions_,
                         &NotesActions::applyPlaybackKnobs);
    }
    // The dialog answer is queued first because playback_.play() asks for the file during the
    // call. A failed ASSERT here leaves this helper alone, and the test body goes on.
    void play(const std::string& path) {
        dialogs_.answerFile(QString::fromStdString(path));
        playback_.play();
        ASSERT_TRUE(PumpUntil([&] { return !playback_.running(); }));
    }
    // Reads the four boxes as text, in the field order of KnobSettings. toInt() gives 0 for text
    // that is not a number, so a blank box looks like a zero; the tests compare knobs() as well.
    KnobSettings shownKnobs(KnobWindow& window) {
        auto box = [&](const char* name) {
            return static_cast<std::int16_t>(Find<QLineEdit>(window, name).text().toInt());
        };
        return {box("tx_Gmanop1"), box("tx_Gmanop2"), box("tx_Rmanop1"), box("tx_Rmanop2")};
    }

    // Declaration order matters: elapsed_ is built from clock_, and playback_ is handed elapsed_
    // and pager_, so it comes last and is destroyed first.
    FakeClock clock_;
    ElapsedClock elapsed_;
    ScreenPager pager_;
    PlaybackController playback_;
};

TEST_F(NotesWithPlaybackTest, PlaybackPutsTheStoredKnobsBackAndZeroWithoutARow) {
    const std::string first = recording("prima.txt");
    const std::string second = recording("seconda.txt");
    // The recording is made current before saving, so the knobs are stored under prima.txt.
    current_.adopt(first, "prima.txt", "");
    actions_.showKnobWindow();
    // QPointer turns null when the window is deleted, which the last part of the test waits for.
    QPointer<KnobWindow> knobs = window<KnobWindow>("frm_regolazioni");
    ASSERT_TRUE(knobs);
    // Four different values, so two boxes swapped on the way to the database or back would show.
    knobs->setKnobs({3, 7, 11, 1});
    Find<QPushButton>(*knobs, "cmd_salva").click();
    Find<QPushButton>(*knobs, "cmd_esci").click();
    ASSERT_TRUE(knobs->isHidden());

    // No row exists for seconda.txt: the zeros must replace 3, 7, 11, 1 even though the window is
    // hidden.
    play(second);
    EXPECT_EQ(knobs->knobs(), (KnobSettings{0, 0, 0, 0}));
    EXPECT_EQ(shownKnobs(*knobs), (KnobSettings{0, 0, 0, 0}));
    EXPECT_TRUE(knobs->isHidden()) << "no row: the window is not brought up";

    // With a stored row the same hidden window is filled and brought up.
    play(first);
    EXPECT_EQ(knobs->knobs(), (KnobSettings{3, 7, 11, 1}));
    EXPECT_EQ(shownKnobs(*knobs), (KnobSettings{3, 7, 11, 1}));
    EXPECT_TRUE(knobs->isVisible());

    // Discarded with the close box, the window is made again when playback
    // fills it.
    knobs->close();
    // Deferred deletions are delivered here by hand, since no event loop returns to carry them out
    // between close() and the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(knobs.isNull());
    play(second);
    knobs = window<KnobWindow>("frm_regolazioni");
    ASSERT_TRUE(knobs);
    EXPECT_TRUE(knobs->isHidden());
    EXPECT_EQ(knobs->knobs(), (KnobSettings{0, 0, 0, 0}));
}

TEST_F(NotesWithPlaybackTest, TheOpenNotesWindowFollowsThePlayedRecording) {
    const std::string first = recording("prima.txt");
    const std::string second = recording("seconda.txt");
    // Written straight to the database, so the text can reach the window just by being loaded when
    // seconda.txt becomes current.
    ASSERT_TRUE(SaveRecordingNote(db_, "seconda.txt", "nota della seconda"));
    play(first);
    actions_.openNotes();
    NotesWindow* notes = window<NotesWindow>("frm_note");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(Find<QLabel>(*notes, "lb_FileInfo").text(),
              QString::fromStdString("Nome del file:prima.txt\ndata e ora creazione file: " +
                                     kFixtureCreation + "\ncommento: fixture"));

    // The window is neither reopened nor told anything by the test; the change of current
    // recording has to refresh both the label and the note.
    play(second);
    EXPECT_EQ(Find<QLabel>(*notes, "lb_FileInfo").text(),
              QString::fromStdString("Nome del file:seconda.txt\ndata e ora creazione file: " +
                                     kFixtureCreation + "\ncommento: fixture"));
    EXPECT_EQ(Find<QPlainTextEdit>(*notes, "tx_note").toPlainText(), "nota della seconda");
}

}  // namespace
}  // namespace virelo
