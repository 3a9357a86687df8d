// The notes window `frm_note` on a real database in a temporary folder, with
// scripted dialogs.

#include "annotations/notes_window.h"
#include "annotations/annotation_db.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QPushButton>

#include "annotations/recording_notes.h"
#include "common/vb_colour.h"
#include "tests/annotations/annotation_test_support.h"
#include "tests/app/app_test_support.h"
#include "tests/support/scripted_dialogs.h"

namespace virelo {
namespace {

using testing::Find;
using testing::TempFolder;
using testing::ValueOf;

// Drives the window through its child widgets, found by object name, and checks both sides of it:
// the texts shown and the rows stored. The fixture adopts a recording before a test opens the
// window, which then follows CurrentRecording as the test changes it. An answer to a question has
// to be set before the click or adopt that raises it. Line breaks are LF in the widgets and CR LF
// in the database, so an expected text depends on the side it is read from.
const std::string kInfo =
    "Nome del file:l'orto.txt\r\ndata e ora creazione file: 13/12/2005 14:30:15:100:0:20\r\n"
    "commento: vaso 2";

class NotesWindowTest : public ::testing::Test {
  protected:
    // The tables must exist before a test stores a note, which some do before opening the window.
    // EXPECT is used because the ASSERT macros return from the function and cannot stand in a
    // constructor.
    NotesWindowTest() {
        EXPECT_TRUE(db_.checkAnnotationDb());
        current_.adopt("/dati/l'orto.txt", "l'orto.txt", kInfo);
    }
    // A test that wants a stored note shown must store it before calling this. The window becomes
    // a child of owner_, which deletes it if the test does not close it.
    NotesWindow* open() {
        window_ = new NotesWindow(NotesWindow::Parts{dialogs_, db_, current_}, &owner_);
        window_->show();
        return window_;
    }
    // This and the helpers below dereference window_, so open() has to come first.
    QLabel& label() { return Find<QLabel>(*window_, "lb_FileInfo"); }
    QPlainTextEdit& note() { return Find<QPlainTextEdit>(*window_, "tx_note"); }
    // click() returns after the directly connected handlers have run, so results can be checked on
    // the next line.
    void click(const char* button) { Find<QPushButton>(*window_, button).click(); }
    // Types text as the user does: the document becomes modified.
    void type(const QString& text) {
        // Selecting everything first makes the insertion replace the old text. setPlainText would
        // not do here: it leaves the document marked as unmodified, and the window would see
        // nothing to save.
        note().selectAll();
        note().insertPlainText(text);
    }
    std::vector<RecordingInfoRow> rows(const std::string& title) {
        return ValueOf(db_.findRecordingInfo(title));
    }

    // The order of the members matters. They are destroyed from the last to the first, so owner_
    // deletes a window still open while the recording, dialogs, database and folder it works with
    // are alive.
    TempFolder folder_;
    AnnotationDb db_{folder_.path()};
    ScriptedDialogs dialogs_;
    CurrentRecording current_;
    QWidget owner_;
    // A QPointer turns null when the window is deleted, which is how the tests see that closing
    // destroyed it.
    QPointer<NotesWindow> window_;
};

TEST_F(NotesWindowTest, OpensWithTheRecordingsInformationAndStoredNote) {
    ASSERT_TRUE(db_.addRecordingNote("l'orto.txt", "riga 1\r\nriga 2 con \xC3\xA8"));
    open();
    EXPECT_EQ(window_->windowTitle(), "Virelo - Note su registrazione");
    EXPECT_EQ(window_->objectName(), "frm_note");
    // The information text is given with CR LF, and the label must show it with LF.
    EXPECT_EQ(label().text(), QString::fromStdString(WithLfBreaks(kInfo)));
    EXPECT_TRUE(label().font().bold());
    EXPECT_EQ(label().font().pointSize(), 8);
    EXPECT_EQ(note().toPlainText(), QString::fromUtf8("riga 1\nriga 2 con \xC3\xA8"));
    EXPECT_EQ(Find<QPushButton>(*window_, "cmd_salva_note").text(), "Salva");
    EXPECT_EQ(Find<QPushButton>(*window_, "cmdExit").text(), "Esci");
    EXPECT_TRUE(dialogs_.shown().empty());
    // Not modal: the main window stays usable.
    EXPECT_EQ(window_->windowModality(), Qt::NonModal);
}

TEST_F(NotesWindowTest, SalvaMakesARowWithoutKnobsThenUpdatesIt) {
    open();
    EXPECT_EQ(note().toPlainText(), "");
    // The spaces at both ends must reach the database untrimmed; only the line break changes form.
    type(QStringLiteral("  prima riga\nseconda  "));
    click("cmd_salva_note");
    // Comparing the whole list also proves that there is exactly one row. The four empty values
    // are knob columns left null, not set to 0.
    EXPECT_EQ(rows("l'orto.txt"),
              (std::vector<RecordingInfoRow>{
                  {"l'orto.txt", "  prima riga\r\nseconda  ", {}, {}, {}, {}}}));
    EXPECT_EQ(dialogs_.messages(), QStringList{"Note salvate"});
    EXPECT_EQ(dialogs_.shown().back().icon, BoxIcon::None);

    // The second save must find the row of the first. Had it added another, the list below would
    // hold two.
    type(QStringLiteral("cambiata"));
    click("cmd_salva_note");
    EXPECT_EQ(rows("l'orto.txt"),
              (std::vector<RecordingInfoRow>{{"l'orto.txt", "cambiata", {}, {}, {}, {}}}));
    EXPECT_TRUE(window_->isVisible());
}

TEST_F(NotesWindowTest, ABlankNoteIsNotSaved) {
    ASSERT_TRUE(db_.addRecordingNote("l'orto.txt", "resta"));
    open();
    // Spaces, tabs and line breaks alone count as blank. The click then leaves the stored note as
    // it was and shows no message, so emptying the box does not delete a note.
    type(QStringLiteral("  \n\t \n"));
    click("cmd_salva_note");
    EXPECT_EQ(ValueOf(LoadRecordingNote(db_, "l'orto.txt")), "resta");
    EXPECT_TRUE(dialogs_.shown().empty());
}

TEST_F(NotesWindowTest, TheLabelFollowsTheInformationAndShowsMarkupAsText) {
    open();
    current_.setInfoText("Nome del file:<b>nuovo</b>.txt\r\ncommento: ");
    EXPECT_EQ(label().text(), "Nome del file:<b>nuovo</b>.txt\ncommento: ");
    // QLabel::text() returns the raw string in any format, so the line above cannot show whether
    // the tags are rendered. Under QLabel's default format, text that looks like markup is drawn
    // as rich text.
    EXPECT_EQ(label().textFormat(), Qt::PlainText);
}

TEST_F(NotesWindowTest, AnotherRecordingBringsItsOwnNote) {
    ASSERT_TRUE(db_.addRecordingNote("altra.txt", "nota dell'altra"));
    open();
    // Nothing was typed, so the window may turn to the other recording without a question.
    current_.adopt("/dati/altra.txt", "altra.txt", "Nome del file:altra.txt");
    EXPECT_EQ(window_->title(), "altra.txt");
    EXPECT_EQ(note().toPlainText(), "nota dell'altra");
    EXPECT_TRUE(dialogs_.shown().empty());

    // No current recording any more (a cancelled start): the window keeps
    // its recording and its text.
    current_.clear();
    EXPECT_EQ(window_->title(), "altra.txt");
    EXPECT_EQ(note().toPlainText(), "nota dell'altra");
}

TEST_F(NotesWindowTest, ANoteNotSavedIsOfferedBeforeTheWindowTurnsOrCloses) {
    struct Case {
        const char* what;
        bool answerYes;
        std::optional<std::string> stored;
    };
    const Case cases[] = {{"Yes stores it", true, "scritta"}, {"No drops it", false, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own database, dialogs and recording, so neither stored notes nor the
        // count of questions carry over. The window is closed before the end of the pass, while
        // these locals still exist.
        TempFolder folder;
        AnnotationDb db(folder.path());
        ScriptedDialogs dialogs;
        CurrentRecording current;
        current.adopt("/dati/a.txt", "a.txt", "Nome del file:a.txt");
        QPointer<NotesWindow> window = new NotesWindow({dialogs, db, current}, &owner_);
        window->show();
        // type() works on window_, which this test never sets, so the text goes directly into the
        // local window's box.
        Find<QPlainTextEdit>(*window, "tx_note").insertPlainText(QStringLiteral("scritta"));
        // The question comes up inside adopt(), so the answer must be ready before that call.
        c.answerYes ? dialogs.answerYes() : dialogs.answerNo();
        current.adopt("/dati/b.txt", "b.txt", "Nome del file:b.txt");
        EXPECT_EQ(dialogs.questions(),
                  QStringList{QString::fromUtf8("La nota su a.txt non è stata salvata. "
                                                "Salvarla adesso?")});
        // By the time of the question the current recording is already b.txt. The note must still
        // be stored under a.txt, the title it was typed for.
        EXPECT_EQ(ValueOf(LoadRecordingNote(db, "a.txt")), c.stored);
        EXPECT_EQ(window->title(), "b.txt");
        EXPECT_EQ(Find<QPlainTextEdit>(*window, "tx_note").toPlainText(), "");

        // Closing with a note typed for b.txt asks the same way.
        Find<QPlainTextEdit>(*window, "tx_note").insertPlainText(QStringLiteral("per b"));
        c.answerYes ? dialogs.answerYes() : dialogs.answerNo();
        Find<QPushButton>(*window, "cmdExit").click();
        // The window is deleted through a deferred delete event. No event loop runs here to
        // deliver it, so it is sent by hand; otherwise the pointer would still be set on the next
        // line.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << "Esci closes the window for good";
        EXPECT_EQ(dialogs.questions().size(), 2);
        EXPECT_EQ(ValueOf(LoadRecordingNote(db, "b.txt")),
                  c.answerYes ? std::optional<std::string>("per b") : std::nullopt);
    }
}

TEST_F(NotesWindowTest, ClosingWithNothingTypedAsksNothing) {
    // A note loaded from the database is not a change by the user, so closing must not offer to
    // save it.
    ASSERT_TRUE(db_.addRecordingNote("l'orto.txt", "gi\xC3\xA0 salvata"));
    open();
    window_->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window_.isNull());
    EXPECT_TRUE(dialogs_.shown().empty());
}

TEST_F(NotesWindowTest, YellowLabelOverALightYellowNote) {
    open();
    // These colour values hold blue in the high byte and red in the low one: 0x00FFFF is red 255,
    // green 255, blue 0, which is yellow, and 0xC0FFFF adds blue 192 for the lighter shade. The
    // rendered pixels are checked for the backgrounds, the palette for the text colours.
    QImage image = window_->grab().toImage();
    const int labelBottom = label().geometry().bottom();
    // Right ends of the label and the note box, away from text and scroll bar.
    EXPECT_EQ(QColor(image.pixel(label().geometry().right() - 20, labelBottom - 5)),
              FromVbColour(0x00FFFF));
    QRect box = note().geometry();
    EXPECT_EQ(QColor(image.pixel(box.center().x(), box.bottom() - 20)), FromVbColour(0xC0FFFF));
    EXPECT_EQ(label().palette().color(QPalette::WindowText), FromVbColour(0xC00000));
    EXPECT_EQ(note().palette().color(QPalette::Text), FromVbColour(0xFF0000));
    EXPECT_EQ(note().verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

}  // namespace
}  // namespace virelo

namespace virelo {
namespace {

TEST_F(NotesWindowTest, ANoteChangedElsewhereSinceItWasOpenedIsReplacedOnlyWhenTheUserSays) {
    ASSERT_TRUE(db_.addRecordingNote("l'orto.txt", "mia"));
    open();
    // Another program writes a note while this window shows the old one.
    AnnotationDb elsewhere(folder_.path());
    // From here the row holds "dell'altro" while the window still works from "mia", the text it
    // loaded. The next save has to notice that difference.
    ASSERT_TRUE(SaveRecordingNote(elsewhere, "l'orto.txt", "dell'altro").ok());

    type("mia, riveduta");
    // No must leave both texts alone: the other program's note in the row and the user's own in
    // the box, from where it can be saved again.
    dialogs_.answerNo();
    click("cmd_salva_note");
    ASSERT_EQ(dialogs_.questions().size(), 1);
    EXPECT_TRUE(dialogs_.questions().front().startsWith(
        "La nota di questa registrazione è stata modificata da un altro utente"));
    EXPECT_EQ(rows("l'orto.txt").at(0).note, "dell'altro");
    EXPECT_EQ(note().toPlainText(), "mia, riveduta");  // the typed text stays

    // The refused save wrote nothing, so the difference still stands and the second click asks
    // again.
    dialogs_.answerYes();
    click("cmd_salva_note");
    EXPECT_EQ(rows("l'orto.txt").at(0).note, "mia, riveduta");
    // Saved over its own save: no question.
    type("terza");
    click("cmd_salva_note");
    // Still two, one for each of the first two clicks: after a successful save the window takes
    // its own text as the known state of the row.
    EXPECT_EQ(dialogs_.questions().size(), 2);
    EXPECT_EQ(rows("l'orto.txt").at(0).note, "terza");
}

}  // namespace
}  // namespace virelo
