// The mark comment window `frm_markCommento` on a real database in a
// temporary folder, with scripted dialogs.

#include "annotations/mark_comment_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <chrono>
#include <utility>
#include <vector>

#include "annotations/mark_comment.h"
#include "common/vb_colour.h"
#include "tests/annotations/annotation_test_support.h"
#include "tests/app/app_test_support.h"
#include "tests/support/scripted_dialogs.h"

namespace virelo {
namespace {

using testing::Find;
using testing::TempFolder;
using testing::ValueOf;
using Mode = MarkCommentWindow::Mode;

const std::string kTitle = "l'orto di \"Nonna\".txt";

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Another program's connection holding a lock on the file: "reserved" lets
// the window read but not write, "exclusive" neither.
class OtherProgramLock {
  public:
    OtherProgramLock(const std::string& path, const char* begin) {
        sqlite3_open(path.c_str(), &db_);
        EXPECT_EQ(sqlite3_exec(db_, begin, nullptr, nullptr, nullptr), SQLITE_OK);
        // A write takes the exclusive lock at once, without waiting for a
        // commit.
        if (std::string(begin) == "BEGIN EXCLUSIVE")
            sqlite3_exec(db_, "INSERT INTO marker VALUES ('x.txt', 1, NULL)", nullptr, nullptr,
                         nullptr);
    }
    ~OtherProgramLock() {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }

  private:
    sqlite3* db_ = nullptr;
};

class MarkCommentWindowTest : public ::testing::Test {
  protected:
    MarkCommentWindowTest() { EXPECT_TRUE(db_.checkAnnotationDb()); }

    // Opens the window as the main window does, and follows its signals.
    MarkCommentWindow* open(std::int32_t record, Mode mode = Mode::AfterClick,
                            const std::string& title = kTitle) {
        window_ = MarkCommentWindow::open(dialogs_, db_, title, record, mode, &owner_);
        QObject::connect(window_, &MarkCommentWindow::markDeleted, window_,
                         [this](std::int32_t record, const QString& note) {
                             deleted_.push_back({record, note});
                         });
        QObject::connect(window_, &MarkCommentWindow::commentSaved, window_,
                         [this](std::int32_t record, const QString& comment) {
                             saved_.push_back({record, comment});
                         });
        return window_;
    }
    QPlainTextEdit& box() { return Find<QPlainTextEdit>(*window_, "tx_markCommento"); }
    QLabel& header() { return Find<QLabel>(*window_, "lb_markRecord"); }
    QPushButton& button(const char* name) { return Find<QPushButton>(*window_, name); }
    void click(const char* name) { button(name).click(); }
    // Types as the user does: the text replaces the box's, the document is
    // modified.
    void type(const QString& text) {
        box().selectAll();
        box().insertPlainText(text);
    }
    void closeWindow() {
        window_->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::optional<std::string> stored(std::int32_t record, const std::string& title = kTitle) {
        auto rows = ValueOf(db_.findMark(title, record));
        EXPECT_EQ(rows.size(), 1u) << "mark " << record;
        return rows.empty() ? std::nullopt : rows.front().note;
    }

    TempFolder folder_;
    AnnotationDb db_{folder_.path()};
    ScriptedDialogs dialogs_;
    QWidget owner_;
    QPointer<MarkCommentWindow> window_;
    std::vector<std::pair<std::int32_t, QString>> deleted_;
    std::vector<std::pair<std::int32_t, QString>> saved_;
};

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
    screenInView = 20;
    screenInView = 35;  // a screen without a mark
    (void)screenInView;

    click("cmd_salva_note");

    EXPECT_EQ(stored(10), "risposta alla luce\r\nsu due righe");
    EXPECT_EQ(stored(20), std::nullopt);
    EXPECT_EQ(dialogs_.messages(), QStringList{"Note salvate"});
    ASSERT_EQ(saved_.size(), 1u);
    EXPECT_EQ(saved_[0].first, 10);
    EXPECT_EQ(saved_[0].second, "risposta alla luce\r\nsu due righe");
}

TEST_F(MarkCommentWindowTest, OpenSaveOpenSaveLeavesTheCommentAsTyped) {
    ASSERT_TRUE(db_.addMark(kTitle, 10));
    const QString typed = QString::fromUtf8("  più forte dopo l'irrigazione\n\"20 °C\"\n");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        open(10);
        EXPECT_EQ(box().toPlainText(), round == 0 ? QString() : typed);
        if (round == 0)
            type(typed);
        click("cmd_salva_note");
        EXPECT_EQ(stored(10), "  più forte dopo l'irrigazione\r\n\"20 °C\"\r\n");
        closeWindow();
        EXPECT_TRUE(window_.isNull());
    }
    EXPECT_EQ(dialogs_.messages().size(), 3);
}

TEST_F(MarkCommentWindowTest, ACommentAnEarlierVersionStoredWithItsHeaderIsShownWithoutIt) {
    ASSERT_TRUE(db_.addMark(kTitle, 10));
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
    for (std::int32_t record : {50, 10, 30})
        ASSERT_TRUE(db_.addMark(kTitle, record));
    ASSERT_TRUE(db_.setMarkNote(kTitle, 50, "ultimo"));
    ASSERT_TRUE(db_.setMarkNote(kTitle, 10, "primo"));
    open(30);
    type(QStringLiteral("appena scritto"));
    dialogs_.answerNo();  // not saved before the list replaces it

    click("cmd_markTutti");

    EXPECT_EQ(dialogs_.questions(),
              QStringList{QString::fromUtf8(
                  "Il commento del mark n° record=30 non è stato salvato. Salvarlo adesso?")});
    EXPECT_EQ(box().toPlainText(),
              QString::fromUtf8("n° record=10\nprimo\n\nn° record=50\nultimo\n"));
    EXPECT_FALSE(button("cmd_salva_note").isEnabled()) << "the list is no comment to save";
    EXPECT_TRUE(button("cmd_elimina").isEnabled());
    EXPECT_EQ(stored(30), std::nullopt);

    // Clear empties the box; the list is never stored.
    click("cmdClear");
    EXPECT_EQ(box().toPlainText(), "");
    EXPECT_FALSE(button("cmd_salva_note").isEnabled());
    EXPECT_TRUE(dialogs_.messages().isEmpty());
}

TEST_F(MarkCommentWindowTest, ListaTuttiIMarkWithoutCommentsSaysSo) {
    ASSERT_TRUE(db_.addMark(kTitle, 10));
    open(10, Mode::Listing);
    click("cmd_markTutti");
    EXPECT_EQ(box().toPlainText(), "Non sono stati inseriti dei mark su questa registrazione...");
}

TEST_F(MarkCommentWindowTest, ListaMarkOnAScreenWithoutMarkSaysSoWithSalvaAndEliminaOff) {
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
    EXPECT_EQ(stored(20), std::nullopt);
    ASSERT_EQ(deleted_.size(), 1u);
    EXPECT_EQ(deleted_[0].first, 10);
    EXPECT_EQ(deleted_[0].second, QString::fromUtf8("Mark su record n°10 è stato elinimanato"));
    EXPECT_TRUE(window_->isVisible()) << "the window stays open";
    EXPECT_EQ(box().toPlainText(), "da togliere");
    EXPECT_TRUE(dialogs_.messages().isEmpty());

    // Once more: the mark is not there any more.
    dialogs_.answerYes();
    click("cmd_elimina");
    EXPECT_EQ(dialogs_.messages(),
              QStringList{QString::fromUtf8("Il mark sul file:l'orto di \"Nonna\".txt N° "
                                            "record=10 non è stato trovato, eliminazione non "
                                            "riuscita")});
    EXPECT_EQ(deleted_.size(), 1u);

    // A comment typed now has no mark to go to.
    type(QStringLiteral("troppo tardi"));
    click("cmd_salva_note");
    EXPECT_EQ(dialogs_.messages().back(), "Non ci sono note inserite su questo mark");
    EXPECT_TRUE(ValueOf(db_.findMark(kTitle, 10)).empty());
}

TEST_F(MarkCommentWindowTest, ABlankCommentIsNotSaved) {
    ASSERT_TRUE(db_.addMark(kTitle, 10));
    ASSERT_TRUE(db_.setMarkNote(kTitle, 10, "resta"));
    open(10);
    type(QStringLiteral("  \n\t "));
    click("cmd_salva_note");
    EXPECT_EQ(stored(10), "resta");
    EXPECT_TRUE(dialogs_.shown().empty());
    closeWindow();
    EXPECT_TRUE(window_.isNull());
    EXPECT_TRUE(dialogs_.shown().empty()) << "nothing worth saving: no question";
}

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
