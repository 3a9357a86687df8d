// The mark comment window `frm_markCommento` on a real database in a
// temporary folder, with scripted dialogs.

#include <gtest/gtest.h>

#include "tests/annotations/mark_comment_window_fixture.h"

namespace virelo {
namespace {

using testing::Find;
using testing::kTitle;
using testing::MarkCommentWindowTest;
using testing::Mode;
using testing::OtherProgramLock;
using testing::Q;
using testing::ValueOf;

// The mark is added with no note, so the prompt has to appear as placeholder text. Placeholder
// text is not part of toPlainText(), which is why the box still reads as empty and the later save
// stores "foglia mossa" with nothing in front of it.
TEST_F(MarkCommentWindowTest, ANewMarkShowsItsRecordAndThePromptApartFromTheComment) {
    ASSERT_TRUE(db_.addMark(kTitle, 10));
    open(10);
    EXPECT_EQ(window_->windowTitle(), "Commento su mark");
    EXPECT_EQ(window_->objectName(), "frm_markCommento");
    EXPECT_EQ(header().text(), QString::fromUtf8("n° record=10"));
    EXPECT_EQ(box().toPlainText(), "");
    EXPECT_EQ(box().placeholderText(),
              QString::fromUtf8(
                  "è stato inserito un mark, ma senza nessun commento. Inserire un commento..."));
    const std::pair<const char*, const char*> buttons[] = {{"cmdClear", "Clear"},
                                                           {"cmd_markTutti", "Lista tutti i mark"},
                                                           {"cmd_elimina", "Elimina"},
                                                           {"cmd_salva_note", "Salva"},
                                                           {"cmdExit", "Esci"}};
    // Starting at -1 lets the first button sit at x = 0. After that each left edge must be
    // strictly greater than the one before, so the order of the table above is also the expected
    // order on screen.
    int left = -1;
    for (const auto& [name, caption] : buttons) {
        SCOPED_TRACE(name);
        EXPECT_EQ(button(name).text(), caption);
        EXPECT_TRUE(button(name).isEnabled());
        EXPECT_GT(button(name).geometry().left(), left) << "the bottom row, left to right";
        EXPECT_GT(button(name).geometry().top(), box().geometry().bottom());
        left = button(name).geometry().left();
    }
    EXPECT_EQ(window_->windowModality(), Qt::NonModal);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_TRUE(dialogs_.shown().empty());

    // Saving stores only what the user typed.
    type(QStringLiteral("foglia mossa"));
    click("cmd_salva_note");
    EXPECT_EQ(stored(10), "foglia mossa");
    EXPECT_EQ(dialogs_.messages(), QStringList{"Note salvate"});
    EXPECT_EQ(dialogs_.shown().back().icon, BoxIcon::None);
    // The prompt goes once the mark has a comment; otherwise emptying the box after a save would
    // claim again that none was entered.
    EXPECT_EQ(box().placeholderText(), "");
}

// Playback moves on while the user writes: the comment still goes to the
// mark the window was opened for, never to the screen now in view.
TEST_F(MarkCommentWindowTest, TheCommentGoesToTheMarkItWasOpenedFor) {
    ASSERT_TRUE(db_.addMark(kTitle, 10));
    ASSERT_TRUE(db_.addMark(kTitle, 20));
    std::int32_t screenInView = 10;
    open(screenInView);
    type(QStringLiteral("risposta alla luce\nsu due righe"));
    // The record was passed to open() by value, so these assignments can't reach the window. They
    // stand for playback moving on, and the save below must still use 10.
    screenInView = 20;
    screenInView = 35;  // a screen without a mark
    (void)screenInView;

    click("cmd_salva_note");

    // The box separates lines with \n alone, while the database gets \r\n. The commentSaved signal
    // carries the stored form, not the box's text, as the last check shows.
    EXPECT_EQ(stored(10), "risposta alla luce\r\nsu due righe");
    // stored() also expects exactly one row, so this proves that mark 20 still exists and that its
    // note is still null.
    EXPECT_EQ(stored(20), std::nullopt);
    EXPECT_EQ(dialogs_.messages(), QStringList{"Note salvate"});
    ASSERT_EQ(saved_.size(), 1u);
    EXPECT_EQ(saved_[0].first, 10);
    EXPECT_EQ(saved_[0].second, "risposta alla luce\r\nsu due righe");
}

TEST_F(MarkCommentWindowTest, OpenSaveOpenSaveLeavesTheCommentAsTyped) {
    ASSERT_TRUE(db_.addMark(kTitle, 10));
    // Leading spaces, a character outside ASCII, quotes and a final line break are what trimming
    // or a careless conversion would change.
    const QString typed = QString::fromUtf8("  più forte dopo l'irrigazione\n\"20 °C\"\n");
    // Only round 0 types. Rounds 1 and 2 save what was loaded, so an error that builds up, such as
    // \r\n growing to \r\r\n or a line break lost on each pass, would show there.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        open(10);
        EXPECT_EQ(box().toPlainText(), round == 0 ? QString() : typed);
        if (round == 0)
            type(typed);
        click("cmd_salva_note");
        EXPECT_EQ(stored(10), "  più forte dopo l'irrigazione\r\n\"20 °C\"\r\n");
        // No event loop runs in the test, so closeWindow() delivers the deferred delete itself.
        // The QPointer then turns null, and the next round really starts from a new window that
        // reads the database.
        closeWindow();
        EXPECT_TRUE(window_.isNull());
    }
    EXPECT_EQ(dialogs_.messages().size(), 3);
}

TEST_F(MarkCommentWindowTest, ACommentAnEarlierVersionStoredWithItsHeaderIsShownWithoutIt) {
    ASSERT_TRUE(db_.addMark(kTitle, 10));
    // The stored note holds the header line twice, then the prompt, the comment and two line
    // breaks. Only "foglia" may reach the box, and saving without any typing writes that shortened
    // text back.
    ASSERT_TRUE(db_.setMarkNote(
        kTitle, 10,
        "n° record=10\r\nn° record=10\r\nè stato inserito un mark, ma senza nessun commento. "
        "Inserire un commento...\r\nfoglia\r\n\r\n"));
    open(10);
    EXPECT_EQ(header().text(), QString::fromUtf8("n° record=10"));
    EXPECT_EQ(box().toPlainText(), "foglia");
    click("cmd_salva_note");
    EXPECT_EQ(stored(10), "foglia");
}

TEST_F(MarkCommentWindowTest, ListaTuttiIMarkListsTheCommentedMarksInRecordOrder) {
    // The marks are added out of order, so the ascending list can't come from insertion order.
    // Mark 30 never gets a stored comment and must therefore be missing from the list.
    for (std::int32_t record : {50, 10, 30})
        ASSERT_TRUE(db_.addMark(kTitle, record));
    ASSERT_TRUE(db_.setMarkNote(kTitle, 50, "ultimo"));
    ASSERT_TRUE(db_.setMarkNote(kTitle, 10, "primo"));
    open(30);
    type(QStringLiteral("appena scritto"));
    // The answer is scripted before the click because the question is asked while the click is
    // being handled.
    dialogs_.answerNo();  // not saved before the list replaces it

    click("cmd_markTutti");

    EXPECT_EQ(dialogs_.questions(),
              QStringList{QString::fromUtf8(
                  "Il commento del mark n° record=30 non è stato salvato. Salvarlo adesso?")});
    EXPECT_EQ(box().toPlainText(),
              QString::fromUtf8("n° record=10\nprimo\n\nn° record=50\nultimo\n"));
    EXPECT_TRUE(header().isHidden()) << "the line of mark 30 does not head the list";
    EXPECT_FALSE(button("cmd_salva_note").isEnabled()) << "the list is no comment to save";
    EXPECT_TRUE(button("cmd_elimina").isEnabled());
    EXPECT_EQ(stored(30), std::nullopt);

    // Clear empties the box; the list is never stored.
    click("cmdClear");
    // An emptied box is still not the comment of mark 30, so Salva stays disabled after Clear too.
    EXPECT_EQ(box().toPlainText(), "");
    EXPECT_FALSE(button("cmd_salva_note").isEnabled());
    EXPECT_TRUE(dialogs_.messages().isEmpty());
}

TEST_F(MarkCommentWindowTest, ListaTuttiIMarkWithoutCommentsSaysSo) {
    ASSERT_TRUE(db_.addMark(kTitle, 10));
    // The mark exists but its note is null, so the list has nothing to show. The sentence appears
    // in the box itself, not in a dialog.
    open(10, Mode::Listing);
    click("cmd_markTutti");
    EXPECT_EQ(box().toPlainText(), "Non sono stati inseriti dei mark su questa registrazione...");
}

TEST_F(MarkCommentWindowTest, ListaMarkOnAScreenWithoutMarkSaysSoWithSalvaAndEliminaOff) {
    // No mark is added at record 30. Salva and Elimina need one to act on, while the other three
    // buttons work without it.
    open(30, Mode::Listing);
    EXPECT_EQ(header().text(),
              QString::fromUtf8("Non è stato nessun inserito mark in questo punto della "
                                "registrazione - n° Record=30"));
    EXPECT_EQ(box().toPlainText(), "");
    EXPECT_EQ(box().placeholderText(), "");
    EXPECT_FALSE(button("cmd_salva_note").isEnabled());
    EXPECT_FALSE(button("cmd_elimina").isEnabled());
    EXPECT_TRUE(button("cmd_markTutti").isEnabled());
    EXPECT_TRUE(button("cmdClear").isEnabled());
    EXPECT_TRUE(button("cmdExit").isEnabled());
    EXPECT_TRUE(dialogs_.shown().empty());
}

TEST_F(MarkCommentWindowTest, EliminaAsksThenDeletesAndTellsTheMainWindow) {
    ASSERT_TRUE(db_.addMark(kTitle, 10));
    ASSERT_TRUE(db_.addMark(kTitle, 20));
    ASSERT_TRUE(db_.setMarkNote(kTitle, 10, "da togliere"));
    open(10);

    dialogs_.answerNo();
    click("cmd_elimina");
    EXPECT_EQ(dialogs_.questions(), QStringList{"Vuoi togliere questo mark"});
    EXPECT_EQ(dialogs_.shown().back().icon, BoxIcon::None);
    EXPECT_EQ(dialogs_.shown().back().defaultAnswer, DefaultAnswer::Yes);
    EXPECT_EQ(stored(10), "da togliere");
    EXPECT_TRUE(deleted_.empty());

    dialogs_.answerYes();
    click("cmd_elimina");
    EXPECT_TRUE(ValueOf(db_.findMark(kTitle, 10)).empty());
    // The neighbouring mark of the same title keeps its row: the delete matches the record number
    // as well as the title.
    EXPECT_EQ(stored(20), std::nullopt);
    ASSERT_EQ(deleted_.size(), 1u);
    EXPECT_EQ(deleted_[0].first, 10);
    EXPECT_EQ(deleted_[0].second, QString::fromUtf8("Mark su record n°10 è stato elinimanato"));
    EXPECT_TRUE(window_->isVisible()) << "the window stays open";
    EXPECT_EQ(box().toPlainText(), "da togliere");
    EXPECT_TRUE(dialogs_.messages().isEmpty());

    // Once more: the mark is not there any more.
    dialogs_.answerYes();
    // The window still holds record 10, but no row matches now. The user gets a message and
    // markDeleted is not emitted again, so deleted_ stays at one entry.
    click("cmd_elimina");
    EXPECT_EQ(dialogs_.messages(),
              QStringList{QString::fromUtf8("Il mark sul file:l'orto di \"Nonna\".txt N° "
                                            "record=10 non è stato trovato, eliminazione non "
                                            "riuscita")});
    EXPECT_EQ(deleted_.size(), 1u);

    // A comment typed now has no mark to go to.
    type(QStringLiteral("troppo tardi"));
    // Saving must not bring the deleted mark back: the lookup after it still finds no row.
    click("cmd_salva_note");
    EXPECT_EQ(dialogs_.messages().back(), "Non ci sono note inserite su questo mark");
    EXPECT_TRUE(ValueOf(db_.findMark(kTitle, 10)).empty());
}

TEST_F(MarkCommentWindowTest, ABlankCommentIsNotSaved) {
    ASSERT_TRUE(db_.addMark(kTitle, 10));
    ASSERT_TRUE(db_.setMarkNote(kTitle, 10, "resta"));
    open(10);
    // Typing marks the document as modified, so it is the blank text alone that keeps both the
    // save and the close from doing anything. The stored "resta" survives.
    type(QStringLiteral("  \n\t "));
    click("cmd_salva_note");
    EXPECT_EQ(stored(10), "resta");
    EXPECT_TRUE(dialogs_.shown().empty());
    closeWindow();
    EXPECT_TRUE(window_.isNull());
    EXPECT_TRUE(dialogs_.shown().empty()) << "nothing worth saving: no question";
}

TEST_F(MarkCommentWindowTest,
       ACommentChangedElsewhereSinceItWasOpenedIsReplacedOnlyWhenTheUserSays) {
    ASSERT_TRUE(db_.addMark(kTitle, 7));
    ASSERT_TRUE(db_.setMarkNote(kTitle, 7, "mio"));
    open(7);
    // A second connection to the same folder changes the note behind the window's back: the window
    // was opened on "mio", the database now holds "dell'altro".
    AnnotationDb elsewhere(folder_.path());
    ASSERT_TRUE(elsewhere.setMarkNote(kTitle, 7, "dell'altro"));

    type("mio, riveduto");
    dialogs_.answerNo();
    click("cmd_salva_note");
    ASSERT_EQ(dialogs_.questions().size(), 1);
    EXPECT_TRUE(dialogs_.questions().front().startsWith(
        "Il commento di questo mark è stato modificato da un altro utente"));
    EXPECT_EQ(stored(7), "dell'altro");
    EXPECT_EQ(box().toPlainText(), "mio, riveduto");

    // Answering No left the difference in place, so the same click asks again, and this time the
    // typed text replaces the other note.
    dialogs_.answerYes();
    click("cmd_salva_note");
    EXPECT_EQ(stored(7), "mio, riveduto");
    type("terzo");
    click("cmd_salva_note");  // over its own save: no question
    // One question for each of the two earlier clicks. The window's own save becomes the text it
    // compares with; if it still compared with "mio", saving "terzo" would ask a third time.
    EXPECT_EQ(dialogs_.questions().size(), 2);
    EXPECT_EQ(stored(7), "terzo");
}

}  // namespace
}  // namespace virelo
