// Playback through the main window: Play, RePlay, the end message, the
// record navigation and the timing controls, with scripted dialogs.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "app/main_window.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/playback/recording_fixture.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_device_link.h"

namespace virelo {
namespace {

using testing::DefaultFixtureByte;
using testing::FakeClock;
using testing::FakeDeviceLink;
using testing::PumpUntil;
using testing::WriteRecordingFixture;

// Runs playback through a complete main window, by clicking its buttons and typing in its boxes,
// and checks labels, scroll bar and program state. The window gets scripted dialogs, a fake clock
// and a fake device, and uses a temporary program folder. Playback tests set the speed box, call
// play(), look at what shows at once, and wait for the end with ended(). The navigation and timing
// tests start no playback: they set the state or press the buttons directly.
const QString kEnd = QStringLiteral("Fine della lettura");

// A new window is started for each test, so settings, dialogs and the zoom and speed steps do not
// carry over from one test to the next.
class PlaybackFlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MainWindow::Options options;
        options.programFolder = folder_.path().toStdString();
        options.dialogs = &dialogs_;
        options.clock = &clock_;
        // Start-up gets a fake device link from here, so the tests need no hardware.
        options.loadDevice = [](QString*) -> std::unique_ptr<DeviceLink> {
            return std::make_unique<FakeDeviceLink>();
        };
        window_ = std::make_unique<MainWindow>(std::move(options));
        ASSERT_TRUE(window_->startUp());
        // Forgets what start-up showed, so shown()[0] is the first dialog of the test. The object
        // is assigned, not replaced, and the pointer given in the options stays valid.
        dialogs_ = ScriptedDialogs{};
        c_ = &window_->controls();
    }
    std::string file(const std::string& name) const {
        return folder_.path().toStdString() + "/" + name;
    }
    // The answer has to be waiting before the click, which opens the file dialog and takes it.
    void play(const std::string& path) {
        dialogs_.answerFile(QString::fromStdString(path));
        c_->cmd_leggiFile->click();
    }
    bool ended() {
        return PumpUntil([&] { return !window_->playback().running(); });
    }

    // window_ is declared after the folder, dialogs and clock it was given pointers or paths to,
    // so it is destroyed before them. c_ points into the window and is valid as long as window_
    // is.
    QTemporaryDir folder_;
    ScriptedDialogs dialogs_;
    FakeClock clock_;
    std::unique_ptr<MainWindow> window_;
    Form1Controls* c_ = nullptr;
};

TEST_F(PlaybackFlowTest, PlayingToTheEnd) {
    WriteRecordingFixture(file("basilico.txt"), 3, DefaultFixtureByte);
    c_->txt_velocita->setText("0");
    play(file("basilico.txt"));
    EXPECT_EQ(dialogs_.shown()[0].text, "Text files (*.TXT)|*.txt");
    EXPECT_TRUE(window_->windowTitle().endsWith(" [basilico.txt]"));
    // Read before events are pumped: the button is disabled while playback runs and enabled again
    // after the end.
    EXPECT_FALSE(c_->cmd_point->isEnabled());
    EXPECT_EQ(c_->lbinizio->text(), "10:00:00");
    EXPECT_TRUE(window_->fileInfoText().startsWith("Nome del file:basilico.txt\r\n"));
    ASSERT_TRUE(ended());
    EXPECT_EQ(dialogs_.messages(), QStringList{kEnd});
    EXPECT_EQ(c_->tx_recordN->text(), "5");
    // The scroll bar reaches 5 for a count of 4: its maximum is one past the count, the same
    // number the record box shows at the end.
    EXPECT_EQ(c_->HScroll1->value(), 5);
    EXPECT_EQ(c_->HScroll1->maximum(), 5);
    EXPECT_EQ(c_->lb_tempoT->text(), "10:00:15");
    EXPECT_TRUE(c_->cmd_point->isEnabled());
    // The request stays set after the playback has ended; it is not cleared on the way out.
    EXPECT_TRUE(window_->state().stopRequested);
}

TEST_F(PlaybackFlowTest, AHeaderOnlyFileEndsAtOnceAndAnEmptyOneSaysWhy) {
    WriteRecordingFixture(file("solo.txt"), 0, DefaultFixtureByte);
    play(file("solo.txt"));
    ASSERT_TRUE(ended());
    EXPECT_EQ(dialogs_.messages(), QStringList{kEnd});

    std::ofstream(file("vuoto.txt")).close();
    play(file("vuoto.txt"));
    ASSERT_TRUE(ended());
    ASSERT_EQ(dialogs_.messages().size(), 2);
    EXPECT_NE(dialogs_.messages()[1], kEnd);
    EXPECT_TRUE(dialogs_.messages()[1].contains("vuoto.txt"))
        << dialogs_.messages()[1].toStdString();
    // A file that cannot be played must also give the button back.
    EXPECT_TRUE(c_->cmd_point->isEnabled());
}

TEST_F(PlaybackFlowTest, RePlayBeforePlayAndACancelledPlay) {
    c_->cmd_RePlay->click();
    EXPECT_EQ(dialogs_.messages(),
              QStringList{QString::fromUtf8("nessun file è stato già mandato in play, selezionare "
                                            "prima un file tramite il tasto play")});
    WriteRecordingFixture(file("uno.txt"), 1, DefaultFixtureByte);
    c_->txt_velocita->setText("0");
    play(file("uno.txt"));
    ASSERT_TRUE(ended());
    dialogs_.answerCancel();
    c_->cmd_leggiFile->click();
    EXPECT_FALSE(window_->playback().running());
    EXPECT_EQ(window_->state().recordingPath, file("uno.txt"));
    // Text is put in the note box just before RePlay, so that finding it empty proves RePlay
    // cleared it.
    c_->tx_flynote->setPlainText("nota");
    c_->cmd_RePlay->click();
    EXPECT_TRUE(c_->tx_flynote->toPlainText().isEmpty());
    ASSERT_TRUE(ended());
    EXPECT_EQ(dialogs_.messages().count(kEnd), 2);
}

TEST_F(PlaybackFlowTest, PlayDuringAPlaybackRestartsItWithOneMessageAtTheEnd) {
    WriteRecordingFixture(file("due.txt"), 2, DefaultFixtureByte);
    c_->txt_velocita->setText("1");
    play(file("due.txt"));
    // Waits until some of the block is drawn, so the RePlay below interrupts a playback instead of
    // following one.
    ASSERT_TRUE(PumpUntil([&] { return window_->state().blockPosition > 20; }));
    c_->txt_velocita->setText("0");
    c_->cmd_RePlay->click();
    EXPECT_EQ(window_->state().recordCounter, 2);
    ASSERT_TRUE(ended());
    // One message for two starts: the run that was cut short stays silent.
    EXPECT_EQ(dialogs_.messages(), QStringList{kEnd});
}

TEST_F(PlaybackFlowTest, StopWhilePausedShowsTheEndMessage) {
    WriteRecordingFixture(file("tre.txt"), 3, DefaultFixtureByte);
    c_->txt_velocita->setText("1");
    play(file("tre.txt"));
    ASSERT_TRUE(PumpUntil([&] { return window_->state().blockPosition > 5; }));
    c_->cmd_pausa->click();
    EXPECT_TRUE(window_->state().paused);
    // A pause that lasts: the loop goes idle and draws nothing more.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The first round of events lets a step in progress finish; the count must then hold through a
    // second round.
    int64_t held = window_->playback().steps();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(window_->playback().steps(), held);
    c_->Command2->click();
    EXPECT_FALSE(window_->state().paused);
    ASSERT_TRUE(ended());
    EXPECT_EQ(dialogs_.messages(), QStringList{kEnd});
}

// No file is played: counter and count are written straight into the state, and each case does one
// action on them. A move that is accepted also asks for a new screen and shows the number; one
// that is refused changes nothing.
TEST_F(PlaybackFlowTest, NavigationMovesOnlyTheRecordCounter) {
    ProgramState& s = window_->state();
    struct Case {
        const char* what;
        int64_t counter, count;
        std::function<void()> act;
        int64_t expectedCounter;
        bool newScreen;
    };
    // Both buttons move by 4 and stay within 1 and the count. Forward, 7 + 4 = 11 is allowed with
    // a count of 11, but 8 + 4 = 12 is not. Back, 5 - 4 = 1 is allowed, but 4 - 4 = 0 is not. With
    // a count of 0 there is nowhere to go.
    const Case cases[] = {
        {"Avanti near the end", 8, 11, [&] { c_->cmd_next->click(); }, 8, false},
        {"Avanti with room", 7, 11, [&] { c_->cmd_next->click(); }, 11, true},
        {"Avanti after a live session", 1, 0, [&] { c_->cmd_next->click(); }, 1, false},
        {"Indietro at 4", 4, 11, [&] { c_->cmd_back->click(); }, 4, false},
        {"Indietro at 5", 5, 11, [&] { c_->cmd_back->click(); }, 1, true},
        {"Indietro at 9", 9, 11, [&] { c_->cmd_back->click(); }, 5, true},
        {"scroll bar to its minimum", 9, 11,
         [&] {
             c_->HScroll1->setRange(1, 11);
             c_->HScroll1->setValue(1);
         },
         1, true},
        {"scroll bar to its maximum", 3, 11, [&] { c_->HScroll1->setValue(11); }, 11, true},
    };
    for (const Case& c : cases) {
        s.recordCounter = c.counter;
        s.recordCount = c.count;
        s.newScreenRequested = false;
        // Signals are blocked so that preparing the bar is not taken for a jump. It is set to 6
        // because a scroll bar signals a value only when it changes, and both 1 and 11 must be a
        // change.
        c_->HScroll1->blockSignals(true);
        c_->HScroll1->setRange(1, 11);
        c_->HScroll1->setValue(6);
        c_->HScroll1->blockSignals(false);
        c.act();
        EXPECT_EQ(s.recordCounter, c.expectedCounter) << c.what;
        EXPECT_EQ(s.newScreenRequested, c.newScreen) << c.what;
        // After a refused move the box still shows the number of an earlier case, so it is not
        // checked.
        if (c.newScreen) {
            EXPECT_EQ(c_->tx_recordN->text(), QString::number(c.expectedCounter)) << c.what;
        }
    }
}

// Playback moves the scroll bar as it goes, here up to 14 for twelve records. If those moves were
// handled like the user's, each would ask for a new screen.
TEST_F(PlaybackFlowTest, PlaybacksOwnScrollBarMovesAreNeverJumps) {
    WriteRecordingFixture(file("lunga.txt"), 12, DefaultFixtureByte);
    c_->txt_velocita->setText("0");
    play(file("lunga.txt"));
    ASSERT_TRUE(ended());
    EXPECT_EQ(c_->HScroll1->value(), 14);
    EXPECT_FALSE(window_->state().newScreenRequested);
    // The flag must be set again afterwards, or the user's next move of the bar would be ignored.
    EXPECT_TRUE(window_->state().scrollByUser);
}

TEST_F(PlaybackFlowTest, TimingControls) {
    ProgramState& s = window_->state();
    // Seconds per screen: three presses of "+" reach 200, a fourth does nothing.
    for (const char* expected : {"40", "100", "200", "200"}) {
        // The values step through a table that begins at 20 here, so the first press gives 40.
        c_->cmd_freq_piu->click();
        EXPECT_EQ(s.settings.secondsPerScreenText, expected);
    }
    EXPECT_EQ(c_->tx_secondi_grafico->text(), "200 Secondi per grafico");
    // A grid cell is a twentieth of the screen: 200 / 20 = 10, and below 0.1 / 20 = 0.005.
    EXPECT_EQ(c_->tx_secondi_quad_freq->text(), "10");
    // More presses than the table has steps, to show that the lowest value holds.
    for (int i = 0; i < 20; ++i)
        c_->cmd_freq_meno->click();
    EXPECT_EQ(s.settings.secondsPerScreenText, "0.1");
    EXPECT_EQ(c_->tx_sec_quadretto_griglia->text(), "0.005 Secondi per quadretto");

    // Zoom "out" to 0.5 halves the labels; "in" at the top stays at 1000.
    c_->cmd_Xzoom_indietro->click();
    EXPECT_EQ(c_->tx_Xzoom->text(), "0.5");
    // The label shows seconds times zoom, 0.1 * 0.5 = 0.05; the setting itself is not changed.
    EXPECT_EQ(c_->tx_secondi_grafico->text(), "0.05 Secondi per grafico");
    c_->cmd_Xzoom_indietro->click();
    EXPECT_EQ(c_->tx_Xzoom->text(), "0.5");
    for (int i = 0; i < 20; ++i)
        c_->cmd_Xzoom_avanti->click();
    EXPECT_EQ(c_->tx_Xzoom->text(), "1000");
    // The buttons step from where they left off, whatever was typed.
    c_->tx_Xzoom->setText("3");
    // The step below 1000 is 800. The typed 3 does not move the position the buttons count from.
    c_->cmd_Xzoom_indietro->click();
    EXPECT_EQ(c_->tx_Xzoom->text(), "800");

    // Speed: "-" stops at 8, "+" at 0; a typed 0.5 cannot be lowered.
    c_->txt_velocita->setText("7");
    // This button raises the number by 1: 7 becomes 8, and the second press is refused.
    c_->cmd_vle_piu->click();
    c_->cmd_vle_piu->click();
    EXPECT_EQ(c_->txt_velocita->text(), "8");
    c_->txt_velocita->setText("0.5");
    // 0.5 - 1 would fall below 0, so the press is dropped and not rounded to 0.
    c_->cmd_vel_meno->click();
    EXPECT_EQ(c_->txt_velocita->text(), "0.5");
    c_->txt_velocita->setText("20");  // as a live session leaves it
    // 8 limits the way up only; a larger number already in the box can still be lowered by 1.
    c_->cmd_vel_meno->click();
    EXPECT_EQ(c_->txt_velocita->text(), "19");
}

TEST_F(PlaybackFlowTest, AZoomOfOneHalfIsPutBackToOneAtTheNextStep) {
    WriteRecordingFixture(file("mezzo.txt"), 1, DefaultFixtureByte);
    c_->cmd_Xzoom_indietro->click();
    EXPECT_EQ(c_->tx_Xzoom->text(), "0.5");
    c_->txt_velocita->setText("0");
    play(file("mezzo.txt"));
    ASSERT_TRUE(ended());
    // Playback rewrites the text of the box, while the position the buttons step from is held
    // apart from it; both are checked for that reason.
    EXPECT_EQ(c_->tx_Xzoom->text(), "1");
    EXPECT_EQ(window_->state().zoomPosition, 1);
}

}  // namespace
}  // namespace virelo
