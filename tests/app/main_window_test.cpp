// The main window at start-up and through its menus, with scripted dialogs
// and a device link that records its calls.

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "annotations/annotation_db.h"
#include "annotations/knob_window.h"
#include "app/about_window.h"
#include "app/main_window.h"
#include "app/version.h"
#include "common/twips.h"
#include "common/vb_colour.h"
#include "tests/app/app_test_support.h"
#include "tests/app/main_window_fixture.h"
#include "tests/playback/recording_fixture.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_device_link.h"
#include "tests/support/file_helpers.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"
#include "tests/update/test_http_server.h"
#include "traces/trace_geometry.h"
#include "update/update_site.h"

namespace virelo {
namespace {

using testing::FakeDeviceLink;
using testing::Find;
using testing::MainWindowTest;
using testing::PumpUntil;
using testing::WriteRecordingFixture;

// Pins the whole start sequence: one dialog, then the device calls in a fixed order, then the
// state of the window once the device runs.
TEST_F(MainWindowTest, StartUpAsksTheUpdateQuestionThenSetsGainsAndStartsTheDevice) {
    auto window = start();
    ASSERT_TRUE(started_);
    // A fatal check, because the next line indexes the first dialog and an empty list would be
    // read out of range.
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    const auto& question = dialogs_.shown()[0];
    EXPECT_EQ(question.kind, ScriptedDialogs::Shown::Kind::Question);
    EXPECT_TRUE(
        question.text.startsWith("Controllo se ci sono aggiornamenti del programma Virelo?"));
    EXPECT_EQ(question.icon, BoxIcon::Information);
    // No is the preset answer, so pressing Enter at start-up does not begin an update check.
    EXPECT_EQ(question.defaultAnswer, DefaultAnswer::No);
    EXPECT_EQ(question.title, VersionTitle());
    // The whole list is compared, so an extra, missing or reordered call fails. All four gains
    // must be set to 5 before StartDevice.
    EXPECT_EQ(device_->calls(),
              (std::vector<std::string>{"SetGain 1 5", "SetGain 2 5", "SetGain 3 5", "SetGain 4 5",
                                        "StartDevice"}));
    EXPECT_TRUE(Find<QPushButton>(*window, "cmd_point").isEnabled());
    // The title is spelled out here instead of taken from VersionTitle(), so a change of version
    // or wording has to be made here too. The space after "piante" is part of the comparison.
    EXPECT_EQ(window->windowTitle(),
              "Virelo 4 Channels - Ver. 1.2.0 - Progetto per lo studio del comportamento delle "
              "piante ");
    EXPECT_EQ(window->height(), TwipsToPixels(7125));
}

TEST_F(MainWindowTest, StartValuesCaptionsAndTheTriggerList) {
    auto window = start();
    // Reads each field by its object name, so renaming a widget breaks these checks even when the
    // screen looks the same.
    auto text = [&](const char* name) { return Find<QLineEdit>(*window, name).text(); };
    EXPECT_EQ(text("txt_velocita"), "4");
    EXPECT_EQ(text("tx_Xzoom"), "1");
    EXPECT_EQ(text("tx_recordN"), "0");
    EXPECT_EQ(text("tx_secondi_grafico"), "20 Secondi per grafico");
    EXPECT_EQ(text("tx_sec_quadretto_griglia"), "1 Secondi per quadretto");
    EXPECT_EQ(text("tx_secondi_quad_freq"), "1");
    auto& triggers = Find<QListWidget>(*window, "lst_trigger");
    ASSERT_EQ(triggers.count(), 4);
    // The list has four entries, and the one selected at the start is checked by its text, not by
    // its row.
    EXPECT_EQ(triggers.currentItem()->text(), "3");

    struct Caption {
        const char* name;
        const char* text;
    };
    // Spacing counts in these captions: "<  Indietro" has two spaces after the arrow and " Mark >"
    // begins with one.
    const Caption captions[] = {
        {"cmd_point", "Start"},
        {"cmd_ferma", "Stop"},
        {"cmdStop", "REC off"},
        {"cmd_leggiFile", "Play"},
        {"cmd_pausa", "Pause"},
        {"Command2", "Stop"},
        {"cmd_RePlay", "RePlay"},
        {"cmd_back", "<  Indietro"},
        {"cmd_next", "Avanti  >"},
        {"ch_mark", "mark"},
        {"cmd_mark_indietro", "< Mark"},
        {"cmd_mark_avanti", " Mark >"},
        {"cmd_note", "Note"},
        {"cmd_listaMark", "Lista mark"},
        {"cmd_trigger", "Cerca >"},
        {"ch_trigger", "attiva trig"},
        {"ch_channel(0)", "increspature"},
        {"ch_channel(1)", "marea"},
        {"ch_channel(2)", "marea"},
        {"ch_channel(3)", "increspature"},
    };
    for (const Caption& caption : captions) {
        // Push buttons and check boxes share the QAbstractButton base, so one loop can read the
        // text of both kinds.
        EXPECT_EQ(Find<QAbstractButton>(*window, caption.name).text(),
                  QString::fromUtf8(caption.text));
    }
    // Recording cannot be stopped before it has begun, so this button starts disabled.
    EXPECT_FALSE(Find<QPushButton>(*window, "cmdStop").isEnabled());
    for (const char* box : {"ch_channel(0)", "ch_channel(1)", "ch_channel(2)", "ch_channel(3)"})
        EXPECT_TRUE(Find<QCheckBox>(*window, box).isChecked());
    EXPECT_EQ(Find<QToolButton>(*window, "cmd_grafico_ch3_4").toolTip(),
              "Visualizza marea su grafico separato");
    auto& scroll = Find<QScrollBar>(*window, "HScroll1");
    // Minimum and maximum are both 1, so the bar has no travel at the start. Its single step of 4
    // equals the number that txt_velocita shows at the start.
    EXPECT_EQ(scroll.minimum(), 1);
    EXPECT_EQ(scroll.maximum(), 1);
    EXPECT_EQ(scroll.singleStep(), 4);
}

// With false passed to start(), the start must fail with exactly one message, and that message
// must name the library file so that the user knows what is absent.
TEST_F(MainWindowTest, AMissingDeviceLibraryEndsTheStartWithItsName) {
    auto window = start(false);
    EXPECT_FALSE(started_);
    ASSERT_EQ(dialogs_.messages().size(), 1);
    EXPECT_TRUE(dialogs_.messages()[0].contains("libvx310d.so"));
}

// The colours show on the channel boxes and in the traces drawn.
void ExpectColours(MainWindow& window, const QColor& ripple, const QColor& tide) {
    // The style sheet is searched for the exact text, for example "rgb(255,255,0)" for the default
    // ripple colour. A space after a comma in the style sheet would make the search fail.
    EXPECT_TRUE(Find<QCheckBox>(window, "ch_channel(0)")
                    .styleSheet()
                    .contains(QStringLiteral("rgb(%1,%2,%3)")
                                  .arg(ripple.red())
                                  .arg(ripple.green())
                                  .arg(ripple.blue())));
    EXPECT_TRUE(Find<QCheckBox>(window, "ch_channel(1)")
                    .styleSheet()
                    .contains(QStringLiteral("rgb(%1,%2,%3)")
                                  .arg(tide.red())
                                  .arg(tide.green())
                                  .arg(tide.blue())));
}

TEST_F(MainWindowTest, WithoutAColourFileTheDefaultsAreUsedAndNoFileIsWritten) {
    auto window = start();
    ExpectColours(*window, QColor(255, 255, 0), QColor(255, 255, 255));
    // Starting up only reads the colours. The file appears once the user has chosen one, as the
    // next test shows.
    EXPECT_FALSE(std::filesystem::exists(colourFile()));
}

TEST_F(MainWindowTest, AChosenColourIsWrittenAndReadAtTheNextStart) {
    {
        // This window handle lives only in the inner block, so it is gone before the second start
        // reads the file.
        auto window = start();
        // The answer is queued before the trigger because the action opens its dialog while
        // trigger() is still running.
        dialogs_.answerColour(QColor(255, 0, 0));
        Find<QAction>(*window, "iColIncresp").trigger();
        ExpectColours(*window, QColor(255, 0, 0), QColor(255, 255, 255));
    }
    // Binary mode keeps the carriage returns, which are part of the expected text.
    std::ifstream file(colourFile(), std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    // Each colour is one number with red in the lowest byte: pure red is 255, and white is 255 +
    // 255*256 + 255*65536 = 16777215. The number has a leading space and is padded to 14
    // characters before its label. The unchanged tide colour is written along with the chosen one.
    EXPECT_EQ(content.str(), " 255          colore increspatura\r\n 16777215     colore marea\r\n");

    auto next = start();
    ExpectColours(*next, QColor(255, 0, 0), QColor(255, 255, 255));
}

TEST_F(MainWindowTest, ACancelledColourDialogChangesNothing) {
    auto window = start();
    dialogs_.answerCancel();
    Find<QAction>(*window, "iColMarea").trigger();
    // Both colours must still be the defaults, and the check below shows that cancelling does not
    // write them to the file either.
    ExpectColours(*window, QColor(255, 255, 0), QColor(255, 255, 255));
    EXPECT_FALSE(std::filesystem::exists(colourFile()));
}

TEST_F(MainWindowTest, ResettingTheStartValues) {
    auto window = start();
    auto& zoom = Find<QLineEdit>(*window, "tx_Xzoom");
    auto& speed = Find<QLineEdit>(*window, "txt_velocita");
    auto& screenLabel = Find<QLineEdit>(*window, "tx_secondi_grafico");
    // Moves zoom, speed, time scale and title away from their start values, so that a reset which
    // forgets one of them is noticed.
    auto disturb = [&] {
        zoom.setText("4");
        speed.setText("20");
        Find<QPushButton>(*window, "cmd_freq_piu").click();
        window->setWindowTitle("something else");
    };
    disturb();
    // One press of "+" doubles 20 seconds to 40, and the zoom of 4 makes that 160.
    EXPECT_EQ(screenLabel.text(), "160 Secondi per grafico");
    // Answering No must leave the disturbed values alone. The same action is then run again with
    // Yes, which restores them.
    dialogs_.answerNo();
    Find<QAction>(*window, "iDefault").trigger();
    EXPECT_EQ(dialogs_.questions().back(), "Vuoi reimpostare i valori iniziali?");
    EXPECT_EQ(zoom.text(), "4");
    EXPECT_EQ(window->windowTitle(), "something else");

    dialogs_.answerYes();
    Find<QAction>(*window, "iDefault").trigger();
    EXPECT_EQ(zoom.text(), "1");
    EXPECT_EQ(speed.text(), "4");
    EXPECT_EQ(screenLabel.text(), "20 Secondi per grafico");
    EXPECT_EQ(window->windowTitle(), VersionTitle());
    // The positions are back at the start too: "+" goes from 20 to 40.
    Find<QPushButton>(*window, "cmd_freq_piu").click();
    EXPECT_EQ(screenLabel.text(), "40 Secondi per grafico");
}

TEST_F(MainWindowTest, TheChannelsWindowButtonTogglesTheWindowAndItsFlag) {
    auto window = start();
    window->show();
    // The window is found before the button is ever pressed, so it already exists hidden and the
    // button only shows and hides it.
    auto& form2 = Find<ChannelsWindow>(*window, "Form2");
    auto& button = Find<QToolButton>(*window, "cmd_grafico_ch3_4");
    EXPECT_EQ(form2.windowTitle(), "Virelo - Canali 3 e 4");
    button.click();
    EXPECT_TRUE(form2.isVisible());
    // QRect::bottom() is the last row inside the rectangle, so the first free row is one further.
    // With top 0 and height 475, bottom is 474 and the lower window starts at 475.
    EXPECT_EQ(form2.frameGeometry().top(), window->frameGeometry().bottom() + 1);
    EXPECT_EQ(form2.frameGeometry().left(), window->frameGeometry().left());
    QImage grid = form2.tracePanel().trace().surface().image();
    // Samples one point on the centre line, converted from trace units to a pixel. Blue there
    // shows that the grid is already drawn when the window opens without data.
    QPoint centre = form2.tracePanel().trace().surface().pixelAt(4500, kTraceCentre);
    EXPECT_EQ(grid.pixel(centre), FromVbColour(vbcolour::kBlue).rgb());
    // The whole picture shows: its bottom row, border and "+1/-1" included.
    const QRect picture = form2.tracePanel().geometry();
    EXPECT_TRUE(form2.rect().contains(picture)) << picture.width() << "x" << picture.height()
                                                << " in " << form2.width() << "x" << form2.height();
    button.click();
    EXPECT_FALSE(form2.isVisible());
}

// The close box of the channels 3 and 4 window does what its button does:
// the channels come back, and the next press shows the window again. Shown
// beside the band graph, the two never cover each other.
TEST_F(MainWindowTest, TheChannelsWindowsCloseBoxAndItsPlaceBesideTheBandGraph) {
    auto window = start();
    window->show();
    auto& form2 = Find<ChannelsWindow>(*window, "Form2");
    auto& button = Find<QToolButton>(*window, "cmd_grafico_ch3_4");
    button.click();
    ASSERT_TRUE(form2.isVisible());
    // Closing by the box must also reset the button's state. If it did not, the next press would
    // count as hiding and the window would stay away.
    form2.close();
    EXPECT_FALSE(form2.isVisible());
    button.click();
    EXPECT_TRUE(form2.isVisible());

    Find<QAction>(*window, "iAdvanced").trigger();
    auto& bandGraph = Find<BandGraphWindow>(*window, "frm_graph");
    // Lets the pending show and layout events run, so that the band graph has its real place
    // before the channels window is positioned.
    QCoreApplication::processEvents();
    // The channels window is visible here, so the first press hides it and the second shows it
    // again, which places it anew with the band graph on screen.
    button.click();
    button.click();
    ASSERT_TRUE(bandGraph.isVisible());
    EXPECT_FALSE(form2.frameGeometry().intersects(bandGraph.frameGeometry()))
        << "Form2 at " << form2.frameGeometry().x() << "," << form2.frameGeometry().y();
}

// The knob window on screen moves beside the band graph when that comes up.
TEST_F(MainWindowTest, TheKnobWindowMovesBesideTheBandGraphWhenItComesUp) {
    auto window = start();
    window->show();
    Find<QAction>(*window, "iReg").trigger();
    // Looked up after the action has run and checked for null, since findChild returns null when
    // there is no such child.
    auto* knobs = window->findChild<KnobWindow*>("frm_regolazioni");
    ASSERT_NE(knobs, nullptr);
    ASSERT_TRUE(knobs->isVisible());
    const QRect main = window->frameGeometry();
    // With no band graph, the knob window sits directly below the main window and is aligned with
    // its left edge.
    EXPECT_EQ(knobs->pos(), QPoint(main.left(), main.bottom() + 1));

    Find<QAction>(*window, "iAdvanced").trigger();
    QCoreApplication::processEvents();
    auto& bandGraph = Find<BandGraphWindow>(*window, "frm_graph");
    ASSERT_TRUE(bandGraph.isVisible());
    const QRect graph = bandGraph.frameGeometry();
    // Left plus width is the first column to the right of the graph. The row stays the same as
    // before, so the knob window moves only sideways.
    EXPECT_EQ(knobs->pos(), QPoint(graph.left() + graph.width(), main.bottom() + 1));
    EXPECT_FALSE(knobs->frameGeometry().intersects(graph));
}

// The choice of CSV for an Italian spreadsheet holds for the exports of the
// window and of the next run.
TEST_F(MainWindowTest, TheItalianCsvChoiceIsRememberedAndUsed) {
    // The settings go to an empty home folder, so the choice starts unchecked and the user's own
    // settings stay untouched. This must come before the first start. The variables are restored
    // before the folder goes, because locals are destroyed in reverse order.
    testing::TempFolder home;
    testing::ScopedEnv homeVariable("HOME", QByteArray::fromStdString(home.path()));
    // XDG_CONFIG_HOME takes precedence over the .config folder in HOME, so a value left in it
    // would bypass the temporary home.
    testing::ScopedEnv configVariable("XDG_CONFIG_HOME", std::nullopt);
    {
        auto window = start();
        auto& italian = Find<QAction>(*window, "iCsvItaliano");
        EXPECT_TRUE(italian.isCheckable());
        EXPECT_FALSE(italian.isChecked());
        // Triggering a checkable action flips its state, so this turns the Italian format on.
        italian.trigger();
    }
    // The second start stands for the next run. It can know the choice only from what the first
    // one stored.
    auto window = start();
    ASSERT_TRUE(Find<QAction>(*window, "iCsvItaliano").isChecked());

    const std::string recording = folder_.path() + "/serra.txt";
    testing::WriteRecordingFixture(recording, 1, testing::DefaultFixtureByte);
    // The two file answers are used in the order they are queued: first the recording to read,
    // then the CSV to write.
    dialogs_.answerFile(QString::fromStdString(recording));
    dialogs_.answerFile(QString::fromStdString(folder_.path() + "/serra.csv"));
    Find<QAction>(*window, "iExportCsv").trigger();
    // The export reports its end through a message, so the event loop is run until that arrives.
    // If it does not, the questions asked are printed to show where it stopped.
    ASSERT_TRUE(PumpUntil([&] { return dialogs_.messages().size() == 1; }))
        << dialogs_.questions().join("|").toStdString();
    EXPECT_TRUE(dialogs_.messages()[0].startsWith("Esportazione CSV completata"));
    const std::string csv = testing::ReadText(folder_.path() + "/serra.csv");
    // The text up to the first carriage return is the header row. Fields are split by semicolons
    // because the comma serves as the decimal sign.
    EXPECT_EQ(csv.substr(0, csv.find('\r')),
              "time_s;datetime;ripple1_V;tide1_V;ripple2_V;tide2_V;ripple1_raw;tide1_raw;"
              "ripple2_raw;tide2_raw;gap_before");
    // The line break in front ties the match to the first column, so a time of 10,01 or a voltage
    // of 0,01 cannot satisfy it.
    EXPECT_NE(csv.find("\r\n0,01;"), std::string::npos) << csv.substr(0, 300);
}

// The window carries the program's icon, the leaf of the desktop entry.
TEST_F(MainWindowTest, TheWindowHasTheProgramsIcon) {
    auto window = start();
    const QIcon icon = window->windowIcon();
    ASSERT_FALSE(icon.isNull());
    // A fixed size of 48 by 48 makes the sampled positions meaningful. One lies near the corner on
    // the background, the other near the middle on the leaf.
    const QImage picture = icon.pixmap(48, 48).toImage();
    EXPECT_EQ(QColor(picture.pixel(2, 2)), QColor(0, 64, 0));       // the square
    EXPECT_EQ(QColor(picture.pixel(31, 24)), QColor(80, 190, 60));  // the leaf
}

// "Info" does not block the main window.
TEST_F(MainWindowTest, TheAboutWindowLeavesTheMainWindowUsable) {
    auto window = start();
    window->show();
    Find<QAction>(*window, "iInfo").trigger();
    auto* about = window->findChild<AboutWindow*>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    // No modal widget may be active, since a modal window would block input to the main window.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    dialogs_.answerNo();
    Find<QAction>(*window, "iDefault").trigger();  // the main window still answers
    EXPECT_EQ(dialogs_.questions().back(), "Vuoi reimpostare i valori iniziali?");
    // "Info" again brings the one window forward.
    Find<QAction>(*window, "iInfo").trigger();
    // The second trigger must reuse the existing child window instead of adding another.
    EXPECT_EQ(window->findChildren<AboutWindow*>().size(), 1);
}

TEST_F(MainWindowTest, EndingTheProgramStopsTheDeviceOnce) {
    auto window = start();
    window->show();
    Find<QAction>(*window, "iFine").trigger();
    // The menu action has already ended the program, so this second close must not stop the device
    // again.
    window->close();
    auto calls = device_->calls();
    // The count catches a repeated stop, and the next check makes sure that nothing is sent to the
    // device after it.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "StopDevice"), 1);
    EXPECT_EQ(calls.back(), "StopDevice");
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, TheAboutWindowShowsTheVersionTitle) {
    // The window is built alone, without a parent or a started main window, so its texts do not
    // depend on either.
    AboutWindow about;
    EXPECT_EQ(about.windowTitle(), "Informazioni su Virelo");
    auto* label = about.findChild<QLabel*>("Label1");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), VersionTitle());
    EXPECT_TRUE(label->font().bold());
}

}  // namespace
}  // namespace virelo
