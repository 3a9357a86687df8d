// The main window at start-up and through its menus, with scripted dialogs
// and a device link that records its calls.

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "annotations/annotation_db.h"
#include "app/about_window.h"
#include "app/main_window.h"
#include "app/version.h"
#include "common/twips.h"
#include "common/vb_colour.h"
#include "tests/app/app_test_support.h"
#include "tests/playback/recording_fixture.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_device_link.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"
#include "tests/update/test_http_server.h"
#include "traces/trace_geometry.h"
#include "update/update_site.h"

namespace virelo {
namespace {

using testing::FakeClock;
using testing::FakeDeviceLink;
using testing::FakeTickTimer;
using testing::Find;
using testing::PumpUntil;
using testing::WriteRecordingFixture;

class MainWindowTest : public ::testing::Test {
  protected:
    // A window started up as the program starts it; the device fake stays
    // reachable through device_.
    std::unique_ptr<MainWindow> start(bool withDevice = true) {
        MainWindow::Options options;
        options.programFolder = folder_.path();
        options.dialogs = &dialogs_;
        options.clock = &clock_;
        options.tickTimer = &timer_;
        options.openPage = [this](const QUrl& url) {
            pagesOpened_ << url.toString();
            return true;
        };
        options.loadDevice = [this, withDevice]() -> Result<std::unique_ptr<DeviceLink>> {
            if (!withDevice) {
                return Status::Failure(
                    "Impossibile caricare la libreria del registratore libvx310d.so");
            }
            auto device = std::make_unique<FakeDeviceLink>();
            device_ = device.get();
            return std::unique_ptr<DeviceLink>(std::move(device));
        };
        auto window = std::make_unique<MainWindow>(std::move(options));
        started_ = window->startUp();
        return window;
    }
    std::string colourFile() const { return folder_.path() + "/Virelo_conf.txt"; }

    testing::TempFolder folder_;
    ScriptedDialogs dialogs_;
    FakeClock clock_;
    FakeTickTimer timer_;
    FakeDeviceLink* device_ = nullptr;
    QStringList pagesOpened_;
    bool started_ = false;
};

TEST_F(MainWindowTest, StartUpAsksTheUpdateQuestionThenSetsGainsAndStartsTheDevice) {
    auto window = start();
    ASSERT_TRUE(started_);
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    const auto& question = dialogs_.shown()[0];
    EXPECT_EQ(question.kind, ScriptedDialogs::Shown::Kind::Question);
    EXPECT_TRUE(
        question.text.startsWith("Controllo se ci sono aggiornamenti del programma Virelo?"));
    EXPECT_EQ(question.icon, BoxIcon::Information);
    EXPECT_EQ(question.defaultAnswer, DefaultAnswer::No);
    EXPECT_EQ(question.title, VersionTitle());
    EXPECT_EQ(device_->calls(),
              (std::vector<std::string>{"SetGain 1 5", "SetGain 2 5", "SetGain 3 5", "SetGain 4 5",
                                        "StartDevice"}));
    EXPECT_TRUE(Find<QPushButton>(*window, "cmd_point").isEnabled());
    EXPECT_EQ(window->windowTitle(),
              "Virelo 4 Channels - Ver. 1.2.0 - Progetto per lo studio del comportamento delle "
              "piante ");
    EXPECT_EQ(window->height(), TwipsToPixels(7125));
}

TEST_F(MainWindowTest, StartValuesCaptionsAndTheTriggerList) {
    auto window = start();
    auto text = [&](const char* name) { return Find<QLineEdit>(*window, name).text(); };
    EXPECT_EQ(text("txt_velocita"), "4");
    EXPECT_EQ(text("tx_Xzoom"), "1");
    EXPECT_EQ(text("tx_recordN"), "0");
    EXPECT_EQ(text("tx_secondi_grafico"), "20 Secondi per grafico");
    EXPECT_EQ(text("tx_sec_quadretto_griglia"), "1 Secondi per quadretto");
    EXPECT_EQ(text("tx_secondi_quad_freq"), "1");
    auto& triggers = Find<QListWidget>(*window, "lst_trigger");
    ASSERT_EQ(triggers.count(), 4);
    EXPECT_EQ(triggers.currentItem()->text(), "3");

    struct Caption {
        const char* name;
        const char* text;
    };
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
        EXPECT_EQ(Find<QAbstractButton>(*window, caption.name).text(),
                  QString::fromUtf8(caption.text));
    }
    EXPECT_FALSE(Find<QPushButton>(*window, "cmdStop").isEnabled());
    for (const char* box : {"ch_channel(0)", "ch_channel(1)", "ch_channel(2)", "ch_channel(3)"})
        EXPECT_TRUE(Find<QCheckBox>(*window, box).isChecked());
    EXPECT_EQ(Find<QToolButton>(*window, "cmd_grafico_ch3_4").toolTip(),
              "Visualizza marea su grafico separato");
    auto& scroll = Find<QScrollBar>(*window, "HScroll1");
    EXPECT_EQ(scroll.minimum(), 1);
    EXPECT_EQ(scroll.maximum(), 1);
    EXPECT_EQ(scroll.singleStep(), 4);
}

// A recorded live session through the window's buttons: what the frames show
// while it runs and after Stop.
TEST_F(MainWindowTest, ALiveSessionThroughTheButtons) {
    auto window = start();
    for (int n = 0; n <= 600; ++n)
        device_->queueChannels(n % 256, 100, 100, 100);
    dialogs_.answerYes();
    dialogs_.answerFile(QString::fromStdString(folder_.path() + "/viva.txt"));
    dialogs_.answerText("");
    dialogs_.answerNo();
    auto& start = Find<QPushButton>(*window, "cmd_point");
    auto& rec = Find<QPushButton>(*window, "cmdStop");
    auto& pause = Find<QPushButton>(*window, "cmd_pausa");
    start.click();
    EXPECT_FALSE(start.isEnabled());
    EXPECT_FALSE(Find<QPushButton>(*window, "cmd_leggiFile").isEnabled());
    EXPECT_FALSE(Find<QPushButton>(*window, "cmd_trigger").isEnabled());
    EXPECT_FALSE(Find<QScrollBar>(*window, "HScroll1").isEnabled());
    EXPECT_EQ(Find<QLineEdit>(*window, "txt_velocita").text(), "20");
    EXPECT_EQ(Find<QLabel>(*window, "lbinizio").text(), "14:30:15");
    EXPECT_EQ(rec.text(), "REC on");
    EXPECT_TRUE(rec.styleSheet().contains("rgb(255,0,0)"));
    EXPECT_TRUE(window->windowTitle().endsWith(" [viva_25-12-2006@0.txt]"));
    timer_.advanceMs(6000);
    ASSERT_TRUE(PumpUntil([&] { return Find<QLineEdit>(*window, "tx_recordN").text() == "2"; }));

    pause.click();
    EXPECT_TRUE(pause.styleSheet().contains("rgb(255,255,0)"));
    Find<Canvas>(*window, "Picture2").clicked(QPointF());
    EXPECT_FALSE(pause.styleSheet().contains("rgb(255,255,0)"));
    pause.click();
    Find<QPushButton>(*window, "cmd_ferma").click();
    ASSERT_TRUE(PumpUntil([&] { return start.isEnabled(); }));
    EXPECT_FALSE(pause.styleSheet().contains("rgb(255,255,0)"));
    EXPECT_EQ(rec.text(), "REC off");
    EXPECT_TRUE(rec.styleSheet().contains("rgb(255,255,0)"));
    EXPECT_TRUE(Find<QPushButton>(*window, "cmd_leggiFile").isEnabled());
    EXPECT_TRUE(Find<QPushButton>(*window, "cmd_trigger").isEnabled());
}

// A mark clicked during a recording: the red line at the middle of the
// traces, the mark under the recording's title and first screen, the flag in
// the stamp of the next record written and in no other.
TEST_F(MainWindowTest, AMarkDuringARecordingFlagsTheNextRecordOnly) {
    auto window = start();
    for (int n = 0; n <= 1100; ++n)
        device_->queueChannels(100, 100, 100, 100);
    dialogs_.answerYes();
    dialogs_.answerFile(QString::fromStdString(folder_.path() + "/segno.txt"));
    dialogs_.answerText("");
    dialogs_.answerNo();
    Find<QPushButton>(*window, "cmd_point").click();
    timer_.advanceMs(1000);
    auto& record = Find<QLineEdit>(*window, "tx_recordN");
    auto& trace = Find<Canvas>(*window, "Picture1");
    ASSERT_TRUE(PumpUntil([&] { return device_->reads() >= 100; }));
    Find<QCheckBox>(*window, "ch_mark").setChecked(true);
    dialogs_.answerNo();  // no comment
    trace.clicked(QPointF(100, 100));
    EXPECT_EQ(dialogs_.questions().back(), "Vuoi inserire anche un commento?");
    QPoint middle = trace.surface().pixelAt(6000, 1000);
    EXPECT_EQ(trace.surface().image().pixel(middle), QColor(255, 0, 0).rgb());
    timer_.advanceMs(10000);
    ASSERT_TRUE(PumpUntil([&] { return record.text() == "3"; }));
    Find<QPushButton>(*window, "cmd_ferma").click();
    ASSERT_TRUE(PumpUntil([&] { return Find<QPushButton>(*window, "cmd_point").isEnabled(); }));

    std::string path = folder_.path() + "/segno_25-12-2006@0.txt";
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), {});
    ASSERT_GE(bytes.size(), 3u * 4104);
    EXPECT_EQ(bytes[4104 + 2565], '1');      // record 2: the block being filled
    EXPECT_EQ(bytes[2 * 4104 + 2565], '0');  // record 3
    AnnotationDb db(folder_.path());
    auto marks = db.listMarks("segno_25-12-2006@0.txt");
    ASSERT_TRUE(marks.ok());
    ASSERT_EQ(marks.value().size(), 1u);
    EXPECT_EQ(marks.value()[0].record, 1);
}

// A mark clicked in a playback with a comment asked for: the playback holds,
// the comment window opens for that mark, and deleting the mark there is
// told in the mark note box.
TEST_F(MainWindowTest, AMarkWithACommentOpensItsWindowAndADeletionIsTold) {
    auto window = start();
    window->show();
    const std::string recording = folder_.path() + "/foglia.txt";
    WriteRecordingFixture(recording, 3, testing::DefaultFixtureByte);
    Find<QLineEdit>(*window, "txt_velocita").setText("8");
    dialogs_.answerFile(QString::fromStdString(recording));
    Find<QPushButton>(*window, "cmd_leggiFile").click();
    ASSERT_TRUE(PumpUntil([&] { return Find<QLineEdit>(*window, "tx_recordN").text() == "3"; }));
    Find<QCheckBox>(*window, "ch_mark").setChecked(true);
    dialogs_.answerYes();
    Find<Canvas>(*window, "Picture1").clicked(QPointF(10, 10));
    auto& pause = Find<QPushButton>(*window, "cmd_pausa");
    EXPECT_TRUE(pause.styleSheet().contains("rgb(255,255,0)"));
    auto& comment = Find<QWidget>(*window, "frm_markCommento");
    EXPECT_TRUE(comment.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    dialogs_.answerYes();  // "Vuoi togliere questo mark"
    Find<QPushButton>(comment, "cmd_elimina").click();
    EXPECT_EQ(Find<QPlainTextEdit>(*window, "tx_flynote").toPlainText(),
              QString::fromUtf8("Mark su record n°1 è stato elinimanato"));
    Find<QPushButton>(*window, "Command2").click();
    ASSERT_TRUE(PumpUntil([&] { return Find<QPushButton>(*window, "cmd_point").isEnabled(); }));
}

// A playback through the window's buttons: the record number, the scroll
// bar, the times and the caption follow it.
TEST_F(MainWindowTest, APlaybackThroughTheButtons) {
    auto window = start();
    const std::string recording = folder_.path() + "/basilico.txt";
    WriteRecordingFixture(recording, 3, testing::DefaultFixtureByte);
    Find<QLineEdit>(*window, "txt_velocita").setText("0");
    dialogs_.answerFile(QString::fromStdString(recording));
    Find<QPushButton>(*window, "cmd_leggiFile").click();
    EXPECT_TRUE(window->windowTitle().endsWith(" [basilico.txt]"));
    EXPECT_FALSE(Find<QPushButton>(*window, "cmd_point").isEnabled());
    EXPECT_EQ(Find<QLabel>(*window, "lbinizio").text(), "10:00:00");
    ASSERT_TRUE(PumpUntil([&] { return !dialogs_.messages().isEmpty(); }));
    EXPECT_EQ(dialogs_.messages(), QStringList{"Fine della lettura"});
    auto& scroll = Find<QScrollBar>(*window, "HScroll1");
    EXPECT_EQ(Find<QLineEdit>(*window, "tx_recordN").text(), "5");
    EXPECT_EQ(scroll.value(), 5);
    EXPECT_EQ(scroll.maximum(), 5);
    EXPECT_EQ(Find<QLabel>(*window, "lb_tempoT").text(), "10:00:15");
    EXPECT_TRUE(Find<QPushButton>(*window, "cmd_point").isEnabled());
}

// The menus that pick a recording for their own work ("Elimina tutti i
// mark", "Esporta EDF+…", "Esporta CSV…") leave the one playing current: the
// caption keeps its name and a mark clicked afterwards goes to it.
TEST_F(MainWindowTest, MenusThatPickAFileForTheirOwnWorkLeaveThePlayingRecordingCurrent) {
    auto window = start();
    const std::string folder = folder_.path();
    WriteRecordingFixture(folder + "/pianta_a.txt", 6, testing::DefaultFixtureByte);
    WriteRecordingFixture(folder + "/pianta_b.txt", 2, testing::DefaultFixtureByte);
    AnnotationDb db(folder);
    ASSERT_TRUE(db.addMark("pianta_b.txt", 3).ok());
    Find<QLineEdit>(*window, "txt_velocita").setText("8");
    dialogs_.answerFile(QString::fromStdString(folder + "/pianta_a.txt"));
    Find<QPushButton>(*window, "cmd_leggiFile").click();
    ASSERT_TRUE(PumpUntil([&] { return Find<QLineEdit>(*window, "tx_recordN").text() == "3"; }));

    const QString b = QString::fromStdString(folder + "/pianta_b.txt");
    dialogs_.answerFile(b);
    dialogs_.answerYes();
    Find<QAction>(*window, "idelMark").trigger();
    EXPECT_TRUE(dialogs_.messages().back().endsWith("pianta_b.txt"));
    dialogs_.answerFile(b);
    dialogs_.answerFile(QString::fromStdString(folder + "/b.edf"));
    Find<QAction>(*window, "iExportEdf").trigger();
    ASSERT_TRUE(PumpUntil([&] { return dialogs_.messages().back().contains("EDF+ completata"); }));
    dialogs_.answerFile(b);
    dialogs_.answerFile(QString::fromStdString(folder + "/b.csv"));
    Find<QAction>(*window, "iExportCsv").trigger();
    ASSERT_TRUE(PumpUntil([&] { return dialogs_.messages().back().contains("CSV completata"); }));
    EXPECT_TRUE(std::filesystem::exists(folder + "/b.edf"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/b.csv"));
    EXPECT_TRUE(window->windowTitle().endsWith(" [pianta_a.txt]"));

    Find<QCheckBox>(*window, "ch_mark").setChecked(true);
    dialogs_.answerNo();  // no comment
    Find<Canvas>(*window, "Picture1").clicked(QPointF(10, 10));
    auto marksOf = [&](const char* title) {
        auto rows = db.listMarks(title);
        EXPECT_TRUE(rows.ok());
        return rows.ok() ? rows.value().size() : 0u;
    };
    EXPECT_EQ(marksOf("pianta_a.txt"), 1u);
    EXPECT_EQ(marksOf("pianta_b.txt"), 0u);
    Find<QPushButton>(*window, "Command2").click();
    ASSERT_TRUE(PumpUntil([&] { return Find<QPushButton>(*window, "cmd_point").isEnabled(); }));
    EXPECT_EQ(dialogs_.messages().back(), "Fine della lettura");
}

// The caption names the current recording through all that changes it: a
// playback, a recording, a file that cannot be played, a start whose save
// dialog was cancelled (no recording is current then).
TEST_F(MainWindowTest, TheCaptionFollowsEveryChangeOfTheCurrentRecording) {
    auto window = start();
    const std::string folder = folder_.path();
    WriteRecordingFixture(folder + "/menta.txt", 1, testing::DefaultFixtureByte);
    Find<QLineEdit>(*window, "txt_velocita").setText("0");
    dialogs_.answerFile(QString::fromStdString(folder + "/menta.txt"));
    Find<QPushButton>(*window, "cmd_leggiFile").click();
    EXPECT_EQ(window->windowTitle(), CaptionWithFile("menta.txt"));
    ASSERT_TRUE(PumpUntil([&] { return !dialogs_.messages().isEmpty(); }));

    std::ofstream(folder + "/rotto.txt") << "meno di un record";
    dialogs_.answerFile(QString::fromStdString(folder + "/rotto.txt"));
    Find<QPushButton>(*window, "cmd_leggiFile").click();
    EXPECT_EQ(window->windowTitle(), CaptionWithFile("rotto.txt"));
    EXPECT_TRUE(Find<QPushButton>(*window, "cmd_point").isEnabled());

    for (int n = 0; n <= 20; ++n)
        device_->queueChannels(100, 100, 100, 100);
    dialogs_.answerYes();
    dialogs_.answerFile(QString::fromStdString(folder + "/salvia.txt"));
    dialogs_.answerText("");
    dialogs_.answerNo();
    Find<QPushButton>(*window, "cmd_point").click();
    EXPECT_EQ(window->windowTitle(), CaptionWithFile("salvia_25-12-2006@0.txt"));
    Find<QPushButton>(*window, "cmd_ferma").click();
    ASSERT_TRUE(PumpUntil([&] { return Find<QPushButton>(*window, "cmd_point").isEnabled(); }));

    dialogs_.answerYes();
    dialogs_.answerCancel();
    Find<QPushButton>(*window, "cmd_point").click();
    EXPECT_EQ(window->windowTitle(), VersionTitle());
    EXPECT_TRUE(Find<QPushButton>(*window, "cmd_point").isEnabled());
}

TEST_F(MainWindowTest, AMissingDeviceLibraryEndsTheStartWithItsName) {
    auto window = start(false);
    EXPECT_FALSE(started_);
    ASSERT_EQ(dialogs_.messages().size(), 1);
    EXPECT_TRUE(dialogs_.messages()[0].contains("libvx310d.so"));
}

// The colours show on the channel boxes and in the traces drawn.
void ExpectColours(MainWindow& window, const QColor& ripple, const QColor& tide) {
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
    EXPECT_FALSE(std::filesystem::exists(colourFile()));
}

TEST_F(MainWindowTest, AChosenColourIsWrittenAndReadAtTheNextStart) {
    {
        auto window = start();
        dialogs_.answerColour(QColor(255, 0, 0));
        Find<QAction>(*window, "iColIncresp").trigger();
        ExpectColours(*window, QColor(255, 0, 0), QColor(255, 255, 255));
    }
    std::ifstream file(colourFile(), std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    EXPECT_EQ(content.str(), " 255          colore increspatura\r\n 16777215     colore marea\r\n");

    auto next = start();
    ExpectColours(*next, QColor(255, 0, 0), QColor(255, 255, 255));
}

TEST_F(MainWindowTest, ACancelledColourDialogChangesNothing) {
    auto window = start();
    dialogs_.answerCancel();
    Find<QAction>(*window, "iColMarea").trigger();
    ExpectColours(*window, QColor(255, 255, 0), QColor(255, 255, 255));
    EXPECT_FALSE(std::filesystem::exists(colourFile()));
}

TEST_F(MainWindowTest, ResettingTheStartValues) {
    auto window = start();
    auto& zoom = Find<QLineEdit>(*window, "tx_Xzoom");
    auto& speed = Find<QLineEdit>(*window, "txt_velocita");
    auto& screenLabel = Find<QLineEdit>(*window, "tx_secondi_grafico");
    auto disturb = [&] {
        zoom.setText("4");
        speed.setText("20");
        Find<QPushButton>(*window, "cmd_freq_piu").click();
        window->setWindowTitle("something else");
    };
    disturb();
    EXPECT_EQ(screenLabel.text(), "160 Secondi per grafico");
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
    auto& form2 = Find<ChannelsWindow>(*window, "Form2");
    auto& button = Find<QToolButton>(*window, "cmd_grafico_ch3_4");
    EXPECT_EQ(form2.windowTitle(), "Virelo - Canali 3 e 4");
    button.click();
    EXPECT_TRUE(form2.isVisible());
    EXPECT_EQ(form2.frameGeometry().top(), window->frameGeometry().bottom() + 1);
    EXPECT_EQ(form2.frameGeometry().left(), window->frameGeometry().left());
    QImage grid = form2.tracePanel().trace().surface().image();
    QPoint centre = form2.tracePanel().trace().surface().pixelAt(4500, kTraceCentre);
    EXPECT_EQ(grid.pixel(centre), FromVbColour(vbcolour::kBlue).rgb());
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
    form2.close();
    EXPECT_FALSE(form2.isVisible());
    button.click();
    EXPECT_TRUE(form2.isVisible());

    Find<QAction>(*window, "iAdvanced").trigger();
    auto& bandGraph = Find<BandGraphWindow>(*window, "frm_graph");
    QCoreApplication::processEvents();
    button.click();
    button.click();
    ASSERT_TRUE(bandGraph.isVisible());
    EXPECT_FALSE(form2.frameGeometry().intersects(bandGraph.frameGeometry()))
        << "Form2 at " << form2.frameGeometry().x() << "," << form2.frameGeometry().y();
}

// "Info" does not block the main window.
TEST_F(MainWindowTest, TheAboutWindowLeavesTheMainWindowUsable) {
    auto window = start();
    window->show();
    Find<QAction>(*window, "iInfo").trigger();
    auto* about = window->findChild<AboutWindow*>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    dialogs_.answerNo();
    Find<QAction>(*window, "iDefault").trigger();  // the main window still answers
    EXPECT_EQ(dialogs_.questions().back(), "Vuoi reimpostare i valori iniziali?");
}

TEST_F(MainWindowTest, EndingTheProgramStopsTheDeviceOnce) {
    auto window = start();
    window->show();
    Find<QAction>(*window, "iFine").trigger();
    window->close();
    auto calls = device_->calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "StopDevice"), 1);
    EXPECT_EQ(calls.back(), "StopDevice");
    EXPECT_FALSE(window->isVisible());
}

// The automatic update check run during a recording finds a newer version:
// the recording ends as Fine ends it (whole records), the download page is
// opened, the device is stopped once and the window closes.
TEST_F(MainWindowTest, ANewerVersionFoundDuringARecordingEndsItWhole) {
    qunsetenv(kUpdateSiteVariable);
    testing::TestHttpServer site([](int) {
        testing::TestHttpServer::Answer answer;
        answer.headers = {"Set-Cookie: ver=99.0"};
        return answer;
    });
    std::ofstream(folder_.path() + "/" + kUpdateSettingsFileName)
        << "sito_aggiornamenti = " << site.base().toStdString() << "\n";
    auto window = start();
    window->show();
    for (int n = 0; n <= 1100; ++n)
        device_->queueChannels(100, 100, 100, 100);
    dialogs_.answerYes();
    dialogs_.answerFile(QString::fromStdString(folder_.path() + "/nuova.txt"));
    dialogs_.answerText("");
    dialogs_.answerNo();
    Find<QPushButton>(*window, "cmd_point").click();
    timer_.advanceMs(6000);
    ASSERT_TRUE(PumpUntil([&] { return Find<QLineEdit>(*window, "tx_recordN").text() == "2"; }));

    Find<QAction>(*window, "iupgrade").trigger();
    ASSERT_TRUE(PumpUntil([&] { return !window->isVisible(); }));
    EXPECT_EQ(pagesOpened_, QStringList{site.base() + "/virelo/"});
    EXPECT_TRUE(dialogs_.messages().back().contains("99.0"))
        << dialogs_.messages().back().toStdString();
    auto calls = device_->calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "StopDevice"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "LEDoff"), 1);
    std::string path = folder_.path() + "/nuova_25-12-2006@0.txt";
    const auto size = std::filesystem::file_size(path);
    EXPECT_GE(size, 2u * 4104);
    EXPECT_EQ(size % 4104, 0u);
    std::string wav = folder_.path() + "/nuova_25-12-2006@0_Marea_ch2.wav";
    EXPECT_FALSE(std::filesystem::exists(wav));  // none were asked for
}

TEST_F(MainWindowTest, TheAboutWindowShowsTheVersionTitle) {
    AboutWindow about;
    EXPECT_EQ(about.windowTitle(), "Informazioni su Virelo");
    auto* label = about.findChild<QLabel*>("Label1");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), VersionTitle());
    EXPECT_TRUE(label->font().bold());
}

}  // namespace
}  // namespace virelo
