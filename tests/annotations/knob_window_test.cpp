// The knob window `frm_regolazioni` on a real database in a temporary
// folder, with scripted dialogs: knobs and boxes, "Salva", "Esci", the close
// box, the place under the main window and the knobs' drawing.

#include "annotations/knob_window.h"
#include "annotations/annotation_db.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QWheelEvent>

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

// Works the knob window through its own widgets and reads back what reaches the boxes, the
// database, the dialogs and the screen. A dial that is turned must update its box, and "Salva"
// must write the four values under the title held by the current recording, or first ask for a
// file and hand it to the adopt callback. The derived fixture adds real mouse, wheel and key
// events, sent to the widget that Qt would choose. The table here ties each knob to the object
// names of its dial and box and to its colour, so that loops cover all four alike.
struct KnobNames {
    KnobWindow::Knob knob;
    const char* dial;
    const char* box;
    uint32_t colour;
};
const KnobNames kKnobs[] = {
    {KnobWindow::G1, "DialG1", "tx_Gmanop1", vbcolour::kYellow},
    {KnobWindow::G2, "DialG2", "tx_Gmanop2", vbcolour::kYellow},
    {KnobWindow::R1, "DialR1", "tx_Rmanop1", vbcolour::kRed},
    {KnobWindow::R2, "DialR2", "tx_Rmanop2", vbcolour::kRed},
};

class KnobWindowTest : public ::testing::Test {
  protected:
    KnobWindowTest() {
        // EXPECT and not ASSERT: a fatal assertion returns from its function, which GoogleTest
        // does not allow in a constructor.
        EXPECT_TRUE(db_.checkAnnotationDb());
        current_.adopt("/dati/serra.txt", "serra.txt", "Nome del file:serra.txt");
        // The bottom edge falls at 50 + 475 = 525, the same rectangle that the place tests
        // calculate with.
        owner_.setGeometry(100, 50, 950, 475);
        window_ = new KnobWindow(KnobWindow::Parts{dialogs_, db_, current_,
                                                   [this](const QString& path) {
                                                       // Noted before the answer is given, so a refused
                                                       // file is seen in the list too.
                                                       adopted_ << path;
                                                       // A refusal leaves the current recording as it was,
                                                       // so the window still has no title to save under.
                                                       if (!adoptAccepts_)
                                                           return false;
                                                       // The title is fixed and not taken from the path; a
                                                       // test that accepts a file looks for its row under
                                                       // "scelta.txt".
                                                       current_.adopt(path.toStdString(),
                                                                      "scelta.txt", "");
                                                       return true;
                                                   }},
                                 &owner_, &bandGraph_);
    }
    KnobDial& dial(const char* name) { return Find<KnobDial>(*window_, name); }
    QString box(const char* name) { return Find<QLineEdit>(*window_, name).text(); }
    void click(const char* button) { Find<QPushButton>(*window_, button).click(); }
    std::vector<RecordingInfoRow> rows(const std::string& title) {
        return ValueOf(db_.findRecordingInfo(title));
    }

    // Must stay above the database: members are built in the order of declaration, and the
    // database needs the folder's path. They are destroyed in reverse, so the folder goes last.
    TempFolder folder_;
    AnnotationDb db_{folder_.path()};
    ScriptedDialogs dialogs_;
    CurrentRecording current_;
    QStringList adopted_;
    bool adoptAccepts_ = true;
    QWidget owner_;
    QWidget bandGraph_;
    // Only watches the window and turns null when it is deleted, which is how the close box test
    // sees the deletion.
    QPointer<KnobWindow> window_;
};

TEST_F(KnobWindowTest, EachKnobShowsItsValueInTheBoxAtItsCentre) {
    EXPECT_EQ(window_->windowTitle(), "Regolazione manopole");
    for (const KnobNames& turned : kKnobs) {
        SCOPED_TRACE(turned.dial);
        // All four back to 0, so that a dial wired to another knob's box shows up as a wrong "0"
        // or "7".
        window_->setKnobs({});
        dial(turned.dial).setValue(7);
        // Both names refer to elements of the same table, so comparing addresses tells whether
        // this is the knob just turned.
        for (const KnobNames& k : kKnobs)
            EXPECT_EQ(box(k.box), &k == &turned ? "7" : "0") << k.box;
        // The box lies over the knob's centre.
        QRect boxPlace = Find<QLineEdit>(*window_, turned.box).geometry();
        // geometry() is relative to the parent, so this comparison needs the dial and its box to
        // have the same one.
        EXPECT_TRUE(boxPlace.contains(dial(turned.dial).geometry().center()));
    }
    // The user's way of turning it: a step up, the end of the range.
    dial("DialG2").setValue(0);
    dial("DialG2").triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(box("tx_Gmanop2"), "1");
    dial("DialG2").triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(box("tx_Gmanop2"), "11");
    // Out of range values are held at the nearest end, not refused: 15 becomes 11 and -3 becomes
    // 0.
    dial("DialR1").setValue(15);
    EXPECT_EQ(dial("DialR1").value(), 11);
    dial("DialR1").setValue(-3);
    EXPECT_EQ(box("tx_Rmanop1"), "0");
}

TEST_F(KnobWindowTest, KnobsAreWholeNumbersFromZeroToElevenWithTheirLabels) {
    for (const KnobNames& k : kKnobs) {
        EXPECT_EQ(dial(k.dial).minimum(), 0);
        EXPECT_EQ(dial(k.dial).maximum(), 11);
        EXPECT_TRUE(dial(k.dial).notchesVisible());
        EXPECT_EQ(dial(k.dial).dialColour(), FromVbColour(k.colour));
        EXPECT_EQ(dial(k.dial).ledColour(), FromVbColour(vbcolour::kBlue));
        EXPECT_TRUE(Find<QLineEdit>(*window_, k.box).isReadOnly());
        EXPECT_TRUE(Find<QLineEdit>(*window_, k.box).font().bold());
        EXPECT_EQ(Find<QLineEdit>(*window_, k.box).font().pointSize(), 12);
    }
    int labels = 0;
    // Takes in every label of the window, so one with another text fails here and a fifth fails
    // the count.
    for (QLabel* label : window_->findChildren<QLabel*>()) {
        EXPECT_EQ(label->text(), "0 - 11");
        EXPECT_TRUE(label->font().bold());
        ++labels;
    }
    EXPECT_EQ(labels, 4);
}

TEST_F(KnobWindowTest, SalvaStoresTheKnobsUnderTheCurrentRecording) {
    window_->setKnobs({1, 2, 3, 4});
    click("cmd_salva");
    EXPECT_EQ(rows("serra.txt"),
              (std::vector<RecordingInfoRow>{{"serra.txt", std::nullopt, 1, 2, 3, 4}}));
    EXPECT_EQ(dialogs_.messages(), QStringList{"Regolazioni salvate"});

    // R2 is the fourth value. The second save must change the row already there: 1, 2, 3, 4
    // becomes 1, 2, 3, 11, still in a single row.
    dial("DialR2").setValue(11);
    click("cmd_salva");
    EXPECT_EQ(rows("serra.txt"),
              (std::vector<RecordingInfoRow>{{"serra.txt", std::nullopt, 1, 2, 3, 11}}));
}

TEST_F(KnobWindowTest, ANotesRowKeepsItsNoteWhenKnobsAreSaved) {
    // The row exists before the knobs are saved, so saving has to fill in its values without
    // replacing the row and losing the note. The knobs include both ends of the range, 0 and 11.
    ASSERT_TRUE(db_.addRecordingNote("serra.txt", "nota prima"));
    window_->setKnobs({0, 7, 11, 5});
    click("cmd_salva");
    EXPECT_EQ(rows("serra.txt"),
              (std::vector<RecordingInfoRow>{{"serra.txt", "nota prima", 0, 7, 11, 5}}));
}

TEST_F(KnobWindowTest, WithoutARecordingSalvaAsksForOne) {
    current_.clear();
    window_->setKnobs({3, 3, 3, 3});

    click("cmd_salva");  // cancelled
    // One dialog in all: a cancelled choice ends the save with no message after it.
    EXPECT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].kind, ScriptedDialogs::Shown::Kind::OpenFile);
    EXPECT_EQ(dialogs_.shown()[0].text, "Text files (*.TXT)|*.txt");
    EXPECT_TRUE(adopted_.isEmpty());

    adoptAccepts_ = false;  // not a recording: the user has been told
    dialogs_.answerFile(QStringLiteral("/dati/lettera.txt"));
    click("cmd_salva");
    EXPECT_EQ(adopted_, QStringList{"/dati/lettera.txt"});

    adoptAccepts_ = true;
    dialogs_.answerFile(QStringLiteral("/dati/scelta.txt"));
    click("cmd_salva");
    EXPECT_EQ(current_.title(), "scelta.txt");
    EXPECT_EQ(rows("scelta.txt"),
              (std::vector<RecordingInfoRow>{{"scelta.txt", std::nullopt, 3, 3, 3, 3}}));
    // Counts the whole table, so a row written by the cancelled or the refused try, under whatever
    // title, would be found. The single message below shows the same for the three clicks.
    EXPECT_EQ(testing::RowCount(testing::DatabaseIn(folder_.path()), "RegInfo"), 1);
    EXPECT_EQ(dialogs_.messages(), QStringList{"Regolazioni salvate"});
}

TEST_F(KnobWindowTest, EsciHidesWithTheValuesAndTheCloseBoxDiscards) {
    window_->show();
    dial("DialG1").setValue(9);
    click("cmd_esci");
    EXPECT_TRUE(window_->isHidden());
    window_->show();
    EXPECT_EQ(dial("DialG1").value(), 9);
    EXPECT_EQ(box("tx_Gmanop1"), "9");
    // Hiding neither saves nor asks, though the 9 was not stored.
    EXPECT_TRUE(dialogs_.shown().empty());

    window_->close();
    // No event loop runs in the test, so a deletion put off until later has to be delivered by
    // hand; before that the pointer would not be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window_.isNull());
}

// The user's hand on a knob: where the pointer is, the widget Qt would give
// the event to.
class KnobHandlingTest : public KnobWindowTest {
  protected:
    QPoint centreOf(const char* name) { return dial(name).geometry().center(); }
    // childAt finds visible children only, so a test must show the window before it sends events
    // by position. At a knob's centre the point is shared with the value box.
    QWidget* under(QPoint inWindow) { return window_->childAt(inWindow); }
    void press(QPoint inWindow) {
        QWidget* target = under(inWindow);
        // A failure leaves this helper only; the test is marked as failed but goes on with its
        // next line.
        ASSERT_NE(target, nullptr);
        const QPointF local = target->mapFrom(window_, inWindow);
        const QPointF global = target->mapToGlobal(local);
        QMouseEvent down(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(target, &down);
        // The buttons still held are none by now, as Qt reports a release: the released button is
        // named only as the cause.
        QMouseEvent up(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QCoreApplication::sendEvent(target, &up);
    }
    // Qt counts 120 for one notch of a common wheel, so 1 sends 120 (a step up) and -1 sends -120
    // (a step down).
    void wheel(QPoint inWindow, int notches) {
        QWidget* target = under(inWindow);
        ASSERT_NE(target, nullptr);
        const QPointF local = target->mapFrom(window_, inWindow);
        QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &event);
    }
    void key(Qt::Key which) {
        // The window's own focus widget, which is known even when the window is not the active
        // one, so the keys do not depend on the desktop.
        QWidget* target = window_->focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent down(QEvent::KeyPress, which, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &down);
    }
};

TEST_F(KnobHandlingTest, TheWheelOverTheKnobAndItsValueTurnsIt) {
    window_->show();
    // Over the value box at the centre, and over the knob's edge.
    wheel(centreOf("DialR1"), 1);
    EXPECT_EQ(box("tx_Rmanop1"), "1");
    // Twenty pixels below the centre, still on R1: the value goes on from 1 to 2, whichever widget
    // takes the event.
    wheel(centreOf("DialR1") + QPoint(0, 20), 1);
    EXPECT_EQ(box("tx_Rmanop1"), "2");
    wheel(centreOf("DialR1"), -1);
    EXPECT_EQ(dial("DialR1").value(), 1);
    EXPECT_EQ(dial("DialG1").value(), 0);
}

TEST_F(KnobHandlingTest, ArrowKeysTurnTheKnobLastTouchedFromG1On) {
    window_->show();
    // Nothing has been clicked yet, so G1 must hold the focus from the start. Its value runs 0, 1
    // (Up), 2 (Right), 11 (End), 10 (Down).
    key(Qt::Key_Up);
    EXPECT_EQ(box("tx_Gmanop1"), "1");
    key(Qt::Key_Right);
    key(Qt::Key_End);
    EXPECT_EQ(dial("DialG1").value(), 11);
    key(Qt::Key_Down);
    EXPECT_EQ(box("tx_Gmanop1"), "10");

    // A click at G2's centre hands the keys to G2 and leaves its value.
    dial("DialG2").setValue(6);
    press(centreOf("DialG2"));
    EXPECT_EQ(dial("DialG2").value(), 6);
    EXPECT_EQ(window_->focusWidget(), &dial("DialG2"));
    key(Qt::Key_Up);
    EXPECT_EQ(box("tx_Gmanop2"), "7");
    EXPECT_EQ(dial("DialG1").value(), 10);
}

TEST_F(KnobHandlingTest, AClickWhereTheLedWouldPointSetsThatPosition) {
    window_->show();
    KnobDial& knob = dial("DialR2");
    for (int position : {11, 0, 4, 6}) {
        knob.setValue(position);
        const QPoint led = knob.mapTo(window_, knob.ledCentre().toPoint());
        // The knob is moved away once the LED's point is known, so only the click can bring the
        // value back. For 4 the point is taken at 4, the knob goes to 0 and the press must give 4;
        // position 0 starts from 11 instead.
        knob.setValue(position == 0 ? 11 : 0);
        press(led);
        EXPECT_EQ(knob.value(), position);
        EXPECT_EQ(box("tx_Rmanop2"), QString::number(position));
    }
}

TEST(KnobWindowPlace, UnderTheMainWindowAndRightOfAVisibleBandGraph) {
    const QRect main(100, 50, 950, 475);
    // Left edges line up and the top is 50 + 475 = 525. With the band graph, x becomes 100 + 266 =
    // 366. A negative left edge is kept as it is, not moved to 0.
    EXPECT_EQ(KnobWindowPosition(main, std::nullopt), QPoint(100, 525));
    EXPECT_EQ(KnobWindowPosition(main, QRect(100, 525, 266, 182)), QPoint(366, 525));
    EXPECT_EQ(KnobWindowPosition(QRect(-20, 0, 400, 300), std::nullopt), QPoint(-20, 300));
}

TEST_F(KnobWindowTest, EveryShowingPutsItBackInItsPlace) {
    // Given a place but not shown yet, so the first showing must take no notice of it.
    bandGraph_.setGeometry(100, 525, 266, 182);
    window_->show();
    QRect main = owner_.frameGeometry();
    // QRect::bottom() is the last row inside the rectangle, hence the 1 added to reach the first
    // row below the frame.
    EXPECT_EQ(window_->pos(), QPoint(main.left(), main.bottom() + 1));

    // Moved by the user, then activated with the band graph shown.
    window_->move(600, 600);
    bandGraph_.show();
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(window_, &activate);
    QRect graph = bandGraph_.frameGeometry();
    EXPECT_EQ(window_->pos(), QPoint(graph.left() + graph.width(), main.bottom() + 1));
}

TEST_F(KnobWindowTest, TheKnobIsDrawnInItsColourWithTheLedAtItsValue) {
    for (const KnobNames& k : kKnobs) {
        SCOPED_TRACE(k.dial);
        KnobDial& knob = dial(k.dial);
        knob.setValue(0);
        QPoint atZero = knob.ledCentre().toPoint();
        // grab() paints the dial and its own children, so the value box lying over the centre does
        // not hide the middle pixel.
        QImage image = knob.grab().toImage();
        QPoint middle = knob.rect().center();
        EXPECT_EQ(QColor(image.pixel(middle)), FromVbColour(k.colour));
        EXPECT_EQ(QColor(image.pixel(atZero)), FromVbColour(vbcolour::kBlue));
        // Position 0 at 8 o'clock: below and left of the centre.
        EXPECT_LT(atZero.x(), middle.x());
        // y grows downwards, so a greater y is lower on the screen.
        EXPECT_GT(atZero.y(), middle.y());

        knob.setValue(11);
        QPoint atEleven = knob.ledCentre().toPoint();
        image = knob.grab().toImage();
        EXPECT_EQ(QColor(image.pixel(atEleven)), FromVbColour(vbcolour::kBlue));
        // The place of the old position must be back in the knob's colour: the LED moves and
        // leaves no trace.
        EXPECT_EQ(QColor(image.pixel(atZero)), FromVbColour(k.colour));
        EXPECT_GT(atEleven.x(), middle.x());
        EXPECT_GT(atEleven.y(), middle.y());
    }
}

}  // namespace
}  // namespace virelo
