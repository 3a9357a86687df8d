// The mark comment window opened again, closed with a comment typed, and
// on a database another program holds; its look.

#include <gtest/gtest.h>

#include "annotations/annotation_db.h"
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

TEST_F(MarkCommentWindowTest, OpeningTheSameMarkAgainBringsTheOpenWindowBack) {
    ASSERT_TRUE(db_.addMark(kTitle, 10));
    ASSERT_TRUE(db_.addMark(kTitle, 20));
    MarkCommentWindow* first = open(10);
    type(QStringLiteral("non ancora salvato"));

    // The same mark, its title written in another case: the same window,
    // its text not reloaded; "Lista mark" turns its two buttons off.
    bool created = true;
    EXPECT_EQ(MarkCommentWindow::open(dialogs_, db_, "L'ORTO DI \"NONNA\".TXT", 10, Mode::Listing,
                                      &owner_, &created),
              first);
    EXPECT_FALSE(created) << "its signals are connected already";
    EXPECT_EQ(box().toPlainText(), "non ancora salvato");
    EXPECT_FALSE(button("cmd_salva_note").isEnabled());
    EXPECT_FALSE(button("cmd_elimina").isEnabled());
    EXPECT_EQ(MarkCommentWindow::open(dialogs_, db_, kTitle, 10, Mode::AfterClick, &owner_), first);
    EXPECT_TRUE(button("cmd_salva_note").isEnabled());
    EXPECT_TRUE(button("cmd_elimina").isEnabled());

    // Another mark has a window of its own.
    MarkCommentWindow* second =
        MarkCommentWindow::open(dialogs_, db_, kTitle, 20, Mode::AfterClick, &owner_, &created);
    EXPECT_TRUE(created);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->record(), 20);
    EXPECT_EQ(first->record(), 10);

    // Closed (the typed text dropped on No): the next opening starts afresh.
    dialogs_.answerNo();
    closeWindow();
    ASSERT_TRUE(window_.isNull());
    MarkCommentWindow* third = open(10);
    EXPECT_EQ(box().toPlainText(), "");
    EXPECT_TRUE(button("cmd_salva_note").isEnabled());
    EXPECT_EQ(stored(10), std::nullopt);
    EXPECT_NE(third, second);
}

TEST_F(MarkCommentWindowTest, ACommentNotSavedIsOfferedBeforeTheWindowCloses) {
    ASSERT_TRUE(db_.addMark(kTitle, 10));
    open(10);
    type(QStringLiteral("quasi perso"));
    dialogs_.answerYes();
    click("cmdExit");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window_.isNull());
    EXPECT_EQ(dialogs_.questions().size(), 1);
    EXPECT_EQ(stored(10), "quasi perso");
    EXPECT_EQ(dialogs_.messages(), QStringList{"Note salvate"});
}

// Another program holds the file: each failed step is told once, says what
// was not done, and loses nothing: the stored comment stays, the typed one
// stays in the box, and a later try stores it.
TEST_F(MarkCommentWindowTest, AFailedDatabaseStepIsToldOnceAndLosesNothing) {
    AnnotationDb noWaiting(folder_.path(), std::chrono::milliseconds(0));
    ASSERT_TRUE(db_.addMark(kTitle, 10));
    ASSERT_TRUE(db_.setMarkNote(kTitle, 10, "vecchio"));
    window_ = MarkCommentWindow::open(dialogs_, noWaiting, kTitle, 10, Mode::AfterClick, &owner_);
    type(QStringLiteral("nuovo"));
    struct Step {
        const char* what;
        const char* lock;
        const char* button;
        const char* told;
    };
    const Step steps[] = {
        {"the comment cannot be written", "BEGIN IMMEDIATE", "cmd_salva_note",
         "Il commento del mark n° record=10 non è stato salvato. Il testo resta nella finestra"},
        {"the mark cannot even be looked up", "BEGIN EXCLUSIVE", "cmd_salva_note",
         "Il commento del mark n° record=10 non è stato salvato."},
        {"the mark cannot be deleted", "BEGIN IMMEDIATE", "cmd_elimina",
         "Il mark n° record=10 non è stato eliminato."},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const size_t before = dialogs_.messages().size();
        {
            OtherProgramLock lock(db_.filePath(), step.lock);
            if (std::string(step.button) == "cmd_elimina")
                dialogs_.answerYes();
            click(step.button);
        }
        const QStringList told = dialogs_.messages().mid(static_cast<qsizetype>(before));
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].startsWith(QString::fromUtf8(step.told))) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(Q(db_.filePath()))) << "names the database file";
        EXPECT_TRUE(told[0].contains(QStringLiteral("bloccato")));
        EXPECT_EQ(dialogs_.shown().back().icon, BoxIcon::Exclamation);
        EXPECT_EQ(stored(10), "vecchio");
        EXPECT_EQ(box().toPlainText(), "nuovo");
    }
    EXPECT_TRUE(saved_.empty());
    EXPECT_TRUE(deleted_.empty());

    // The other program is done: the same press now stores the comment.
    click("cmd_salva_note");
    EXPECT_EQ(stored(10), "nuovo");
    EXPECT_EQ(dialogs_.messages().back(), "Note salvate");
}

TEST_F(MarkCommentWindowTest, ACommentThatCouldNotBeReadIsNotReplaced) {
    ASSERT_TRUE(db_.addMark(kTitle, 10));
    ASSERT_TRUE(db_.setMarkNote(kTitle, 10, "vecchio"));
    AnnotationDb noWaiting(folder_.path(), std::chrono::milliseconds(0));
    {
        OtherProgramLock lock(db_.filePath(), "BEGIN EXCLUSIVE");
        window_ =
            MarkCommentWindow::open(dialogs_, noWaiting, kTitle, 10, Mode::AfterClick, &owner_);
    }
    ASSERT_EQ(dialogs_.messages().size(), 1);
    EXPECT_TRUE(dialogs_.messages()[0].startsWith(
        QString::fromUtf8("Il commento del mark n° record=10 non è stato letto.")));
    EXPECT_EQ(header().text(), QString::fromUtf8("n° record=10"));
    EXPECT_FALSE(button("cmd_salva_note").isEnabled());
    type(QStringLiteral("al buio"));
    closeWindow();
    EXPECT_TRUE(window_.isNull());
    EXPECT_EQ(stored(10), "vecchio");
    EXPECT_EQ(dialogs_.shown().size(), 1u) << "nothing to offer for saving";
}

TEST_F(MarkCommentWindowTest, LightYellowBoxWithBlueTextOfTheWindowsSize) {
    ASSERT_TRUE(db_.addMark(kTitle, 10));
    ASSERT_TRUE(db_.setMarkNote(kTitle, 10, "x"));
    open(10);
    QImage image = window_->grab().toImage();
    const QRect area = box().geometry().translated(box().parentWidget()->pos());
    EXPECT_EQ(QColor(image.pixel(area.center().x(), area.bottom() - 10)), FromVbColour(0xC0FFFF));
    const QRect line = header().geometry().translated(header().parentWidget()->pos());
    EXPECT_EQ(QColor(image.pixel(line.right() - 30, line.center().y())), FromVbColour(0xC0FFFF));
    EXPECT_EQ(box().palette().color(QPalette::Text), FromVbColour(0xFF0000));
    EXPECT_EQ(header().palette().color(QPalette::WindowText), FromVbColour(0xFF0000));
    EXPECT_EQ(box().verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // 8250 × 3465 twips outside, less a fixed single border and a caption.
    EXPECT_EQ(window_->size(), QSize(542, 197));
    EXPECT_GE(box().width(), 530);
}

}  // namespace
}  // namespace virelo
