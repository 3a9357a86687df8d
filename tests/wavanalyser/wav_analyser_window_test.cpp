// The analyser's frame, its menus and entry from the main window, and the
// frequency analyser as a window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <cmath>

#include "common/twips.h"
#include "common/vb_colour.h"
#include "tests/support/temp_folder.h"
#include "tests/wavanalyser/viewer_harness.h"
#include "tests/wavanalyser/wav_bytes.h"
#include "wavanalyser/frequency_geometry.h"
#include "wavanalyser/wav_analyser_window.h"

namespace virelo::testing {
namespace {

class FrameTest : public ::testing::Test {
  protected:
    // The frame keeps using the dialogs and the player factory, and the factory points back into
    // players. Both are therefore declared before frame, so that they are built earlier and
    // destroyed later.
    FrameTest() : frame(dialogs, players.factory()) {}

    std::string tone(double hertz = 1000, int64_t frames = 8000) {
        // The name is fixed, so a later call replaces the file of an earlier one.
        const std::string path = folder / "tone.wav";
        WriteWav(path, {1, 1, 8000, 8, {}}, frames, Sine(hertz, 8000, 100, 8));
        return path;
    }
    // Selects frames [1000, 2025) of a 1-second 8000-frame view: N = 1024.
    void select1025(WavForm& form) {
        WaveformView* left = Child<WaveformView>(&form, "Picture2");
        // 1255.5 * 7999 / 10040 = 1000.3 gives frame 1000, and 2541 gives 2024.4, so frame 2024.
        // Both ends count: 1025 frames, one more than 1024, because the analysis size is strictly
        // below the total.
        Press(left, 1255.5);
        Drag(left, 2541);
        Release(left, 2541);
        // A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_EQ(Text(&form, "Label16(6)"), "1025");
        ASSERT_EQ(Text(&form, "Label19"), "1024");
    }
    QList<QMdiSubWindow*> windows() const { return frame.area()->subWindowList(); }

    TempFolder folder;
    WatchedDialogs dialogs;
    FakePlayers players;
    WavAnalyserWindow frame;
};

TEST_F(FrameTest, MenuFileOpensAndExits) {
    const QList<QAction*> menus = frame.menuBar()->actions();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0]->text(), "File");
    const QList<QAction*> items = menus[0]->menu()->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), "Open (*.wav file)");
    EXPECT_EQ(items[0]->objectName(), "mnuOpenItem");
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), "Exit");
    EXPECT_EQ(items[2]->objectName(), "mnuExitItem");

    items[0]->trigger();  // cancelled
    EXPECT_TRUE(windows().empty());
    EXPECT_FALSE(frame.isVisible());
    // The answer has to be in the script before the action is triggered, because the dialog is
    // answered during the call.
    dialogs.script.answerFile(QString::fromStdString(tone()));
    items[0]->trigger();
    ASSERT_EQ(dialogs.script.shown().back().text, "Wave Files (*.wav)|*.wav");
    ASSERT_EQ(windows().size(), 1);
    EXPECT_TRUE(frame.isVisible());
    EXPECT_TRUE(frame.windowState() & Qt::WindowMaximized);
    auto* form = qobject_cast<WavForm*>(frame.area()->activeSubWindow()->widget());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->fileLoaded());
    EXPECT_EQ(frame.area()->activeSubWindow()->windowTitle(), form->windowTitle());
}

TEST_F(FrameTest, TheMainWindowsMenuItemUsesItsOwnDialog) {
    WatchedDialogs mainDialogs;
    // No answer is scripted, so the dialog counts as cancelled: it is shown once, but no viewer is
    // opened or counted.
    OpenInWavAnalyser(frame, mainDialogs);  // cancelled
    EXPECT_TRUE(windows().empty());
    EXPECT_EQ(frame.viewersOpened(), 0);
    ASSERT_EQ(mainDialogs.script.shown().size(), 1u);
    EXPECT_EQ(mainDialogs.script.shown()[0].text, "Wave Files (*.wav)|*.wav");
    mainDialogs.script.answerFile(QString::fromStdString(tone()));
    OpenInWavAnalyser(frame, mainDialogs);
    EXPECT_EQ(windows().size(), 1);
    EXPECT_TRUE(dialogs.script.shown().empty()) << "the frame's own dialogs were not used";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the pointer is restored";
}

TEST_F(FrameTest, The256thViewerIsRefused) {
    const QString path = QString::fromStdString(tone(440, 100));
    // The limit counts viewers opened, not viewers on the screen. Each one is closed at once, yet
    // after 255 of them the next is refused.
    for (int i = 0; i < WavAnalyserWindow::kMaxViewers; ++i) {
        WavForm* form = frame.openViewer(path);
        ASSERT_NE(form, nullptr) << i;
        frame.area()->closeAllSubWindows();
    }
    EXPECT_TRUE(dialogs.script.messages().isEmpty());
    EXPECT_EQ(frame.openViewer(path), nullptr);
    ASSERT_EQ(dialogs.script.messages().size(), 1);
    EXPECT_TRUE(dialogs.script.messages()[0].startsWith("No more than 255 waveform viewers"));
}

// Viewers open one a step below and right of the other, never exactly on
// the one before; the cascade starts again before leaving the area.
TEST_F(FrameTest, ViewersOpenCascaded) {
    const QString path = QString::fromStdString(tone(440, 100));
    std::vector<QPoint> places;
    for (int i = 0; i < 3; ++i)
        places.push_back(frame.openViewer(path)->parentWidget()->pos());
    // The first place is fixed in twips and converted to pixels, as is the step, so the
    // expectations go through the same conversion.
    EXPECT_EQ(places[0], QPoint(TwipsToPixels(500), TwipsToPixels(1900)));
    const int step = TwipsToPixels(375);
    EXPECT_EQ(places[1], places[0] + QPoint(step, step));
    EXPECT_EQ(places[2], places[0] + QPoint(2 * step, 2 * step));
    // A closed viewer frees its place.
    frame.area()->closeAllSubWindows();
    EXPECT_EQ(frame.openViewer(path)->parentWidget()->pos(), places[0]);

    // Room for three captions, for none, for many.
    const QSize area(places[0].x() + 4 * step, places[0].y() + 6 * step);
    // The area leaves 4 steps of width and 6 of height beyond the first place. Index 2 still fits;
    // index 3 does not and starts the cascade again.
    EXPECT_EQ(CascadedViewerPlace(2, area), places[0] + QPoint(2 * step, 2 * step));
    EXPECT_EQ(CascadedViewerPlace(3, area), places[0]);
    // The area may be too small for any step; the result is then the first place.
    EXPECT_EQ(CascadedViewerPlace(7, QSize(100, 100)), places[0]);
    EXPECT_EQ(CascadedViewerPlace(9, QSize(4000, 3000)), places[0] + QPoint(9 * step, 9 * step));
    // Even with plenty of room, the cascade has ten places, 0 to 9, and index 10 is back at the
    // first.
    EXPECT_EQ(CascadedViewerPlace(10, QSize(4000, 3000)), places[0]);
}

TEST_F(FrameTest, ExitClosesEveryViewerAndTheAnalyser) {
    WavForm* first = frame.openViewer(QString::fromStdString(tone()));
    frame.openViewer(QString::fromStdString(tone()));
    select1025(*first);
    Child<QPushButton>(first, "Command5")->click();
    ASSERT_NE(frame.analyser(), nullptr);
    first->findChild<QPushButton*>("Command1")->click();
    // This reference dangles once the frame has closed the viewer, so the check after exit() uses
    // the QPointer, which becomes null by itself.
    FakeAudioOutput& player = *players.made[0];
    EXPECT_TRUE(player.playing);
    // Two viewers and the frequency analyser.
    EXPECT_EQ(windows().size(), 3);
    frame.exit();
    // Deferred deletions wait for an event loop, and none runs here. Without this call the closed
    // windows would still exist when the checks below are made.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(windows().empty());
    EXPECT_EQ(frame.analyser(), nullptr);
    EXPECT_FALSE(frame.isVisible());
    EXPECT_TRUE(players.made[0].isNull()) << "the playing viewer's player is gone";
}

TEST_F(FrameTest, AToneOf1000HzPeaksWhereTheAxisSays) {
    WavForm* form = frame.openViewer(QString::fromStdString(tone()));
    select1025(*form);
    Child<QPushButton>(form, "Command5")->click();
    FrequencyWindow* analyser = frame.analyser();
    ASSERT_NE(analyser, nullptr);
    // 1025 / 8000 is 0.128125 seconds, shown with three decimals.
    EXPECT_EQ(analyser->windowTitle(),
              "Frequency Analysis for first 1024 Samples of 0.128 Seconds Selected.");
    EXPECT_EQ(frame.area()->activeSubWindow()->widget(), analyser);
    Canvas* picture = Child<Canvas>(analyser, "Picture2");
    const QColor green = FromVbColour(vbcolour::kGreen);
    const QImage& image = picture->surface().image();
    // The highest green pixel is the peak: at 18032 twips, H/8 from the top.
    QPoint highest(-1, image.height());
    // Each column is searched only above the best row so far, so the highest pixel wins and, among
    // equals, the leftmost column.
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < highest.y(); ++y) {
            if (image.pixelColor(x, y) == green) {
                highest = {x, y};
                break;
            }
        }
    }
    // The axis is logarithmic: 440 Hz lies at 15900 twips and an octave takes 1800. For 1000 Hz
    // that is 15900 + 1800 * 1.1844 = 18032.
    const QPoint peak = picture->surface().pixelAt(15900 + 1800 * std::log2(1000.0 / 440), 620);
    EXPECT_NEAR(highest.x(), peak.x(), 1);
    EXPECT_EQ(highest.y(), peak.y());
    // The ruler's "1 K" label sits under it, in the picture's ink.
    EXPECT_EQ(Child<QScrollBar>(analyser, "HScroll1")->value(), 12500);
    // Scrolling moves the whole picture to the left inside its parent, so its x is the negative of
    // the scroll value in pixels.
    EXPECT_EQ(picture->x(), -picture->surface().pixelAt(12500, 0).x());

    // A second analysis uses the same window.
    Child<QPushButton>(form, "Command8")->click();
    Child<QPushButton>(form, "Command5")->click();
    EXPECT_EQ(frame.analyser(), analyser);
    EXPECT_EQ(analyser->windowTitle(),
              "Frequency Analysis for first 4096 Samples of 1 Seconds Selected.");
    // One viewer and one analyser: the second analysis added no window.
    EXPECT_EQ(windows().size(), 2);
}

TEST_F(FrameTest, ClosingTheAnalyserStartsTheNextOneAfresh) {
    WavForm* form = frame.openViewer(QString::fromStdString(tone()));
    select1025(*form);
    Child<QPushButton>(form, "Command5")->click();
    // Any value other than the starting 12500 will do; it would show if the old window were used
    // again.
    Child<QScrollBar>(frame.analyser(), "HScroll1")->setValue(3000);
    qobject_cast<QMdiSubWindow*>(frame.analyser()->parentWidget())->close();
    // Delivers the pending deletion, so that the frame's pointer to the analyser can be seen to be
    // cleared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame.analyser(), nullptr);
    Child<QPushButton>(form, "Command5")->click();
    ASSERT_NE(frame.analyser(), nullptr);
    EXPECT_EQ(Child<QScrollBar>(frame.analyser(), "HScroll1")->value(), 12500);
}

TEST_F(FrameTest, ASelectionPastTheEndOfTheFileSaysWhatIsSilence) {
    WavForm* form = frame.openViewer(QString::fromStdString(tone(1000, 20)));
    WaveformView* left = Child<WaveformView>(form, "Picture2");
    Press(left, 0);
    Release(left, 0);
    // All 20 frames are selected, but the smallest analysis size is 32, so the block is longer
    // than the file.
    ASSERT_EQ(Text(form, "Label19"), "32");
    Child<QPushButton>(form, "Command5")->click();
    ASSERT_NE(frame.analyser(), nullptr);
    // 20 / 8000 is 0.0025 seconds, which appears as 0.002. The remaining 12 of the 32 samples are
    // the silence.
    EXPECT_EQ(frame.analyser()->windowTitle(),
              "Frequency Analysis for first 32 Samples of 0.002 Seconds Selected. (The file "
              "holds 20 of them; the rest is taken as silence.)");
}

TEST_F(FrameTest, TheMouseReadsPitchNoteAndOctave) {
    WavForm* form = frame.openViewer(QString::fromStdString(tone()));
    select1025(*form);
    Child<QPushButton>(form, "Command5")->click();
    FrequencyWindow* analyser = frame.analyser();
    Canvas* picture = Child<Canvas>(analyser, "Picture2");
    // Until the pointer has moved over the picture, the label has no octave number.
    EXPECT_EQ(Text(analyser, "Label4"), "Octave:");
    struct Case {
        double x;
        const char* pitch;
        const char* note;
        const char* octave;
        uint32_t colour;
    };
    // The pitch is 440 * 2^((x - 15900) / 1800), so a semitone is 150 twips. At 15915 that is 440
    // * 2^(1/120) = 442.549, still named A. At 15975, exactly half a semitone up, the name already
    // changes to A sharp. One octave lower, 14100 gives 220. Blue marks a position exactly on a
    // note, black one beside it.
    const Case cases[] = {
        {15900, "440", "(A)", "Octave: 4", vbcolour::kBlue},
        {15915, "442.549", "(A)", "Octave: 4", vbcolour::kBlack},
        {15975, "452.893", "(A #)   or   (B b)", "Octave: 4", vbcolour::kBlack},
        {14100, "220", "(A)", "Octave: 3", vbcolour::kBlue},
    };
    for (const Case& c : cases) {
        // No button is held: moving the pointer is enough for a reading.
        Mouse(picture, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, c.x, 1000);
        EXPECT_EQ(Text(analyser, "Label2"), c.pitch) << c.x;
        EXPECT_EQ(Text(analyser, "Label3"), c.note) << c.x;
        EXPECT_EQ(Text(analyser, "Label4"), c.octave) << c.x;
        EXPECT_EQ(Child<QLabel>(analyser, "Label2")->palette().color(QPalette::WindowText),
                  FromVbColour(c.colour))
            << c.x;
        QWidget* line = Child(analyser, "Line1");
        // Asks whether the line would show if the analyser did, so the answer does not depend on
        // the windows around it.
        EXPECT_TRUE(line->isVisibleTo(analyser));
        EXPECT_EQ(line->x(), picture->surface().pixelAt(c.x, 0).x());
    }
}

}  // namespace
}  // namespace virelo::testing

namespace virelo::testing {
namespace {

TEST(ProgramFrame, OpensAViewerWithItsOwnDialogs) {
    TempFolder folder;
    const std::string path = folder / "tone.wav";
    WriteWav(path, {}, 800, Sine(1000, 8000, 100, 8));
    // Built without arguments, unlike in the fixture above, so the frame supplies its own dialogs
    // and players. The test loads a valid file and plays nothing, so neither is called on to
    // answer.
    WavAnalyserWindow frame;
    EXPECT_EQ(frame.windowTitle(), "Virelo - WAV Analyser");
    WavForm* form = frame.openViewer(QString::fromStdString(path));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->fileLoaded());
    EXPECT_EQ(frame.viewersOpened(), 1);
}

}  // namespace
}  // namespace virelo::testing
