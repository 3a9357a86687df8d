// Sessions and playbacks through the main window's buttons and menus: what
// the frames, the caption and the files show.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "annotations/annotation_db.h"
#include "app/about_window.h"
#include "app/main_window.h"
#include "app/recorder_name.h"
#include "app/version.h"
#include "common/twips.h"
#include "common/vb_colour.h"
#include "overview/overview_window.h"
#include "tests/app/app_test_support.h"
#include "tests/app/main_window_fixture.h"
#include "tests/overview/overview_fixture.h"
#include "tests/playback/recording_fixture.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_device_link.h"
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

// A recorded live session through the window's buttons: what the frames show
// while it runs and after Stop.
TEST_F(MainWindowTest, ALiveSessionThroughTheButtons) {
    auto window = start();
    prepareRecording("viva.txt");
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

// The elapsed time counts once a second from Start, as the program wires it,
// and stands still after Stop.
TEST_F(MainWindowTest, TheElapsedTimeCountsFromStartAndStopsAtStop) {
    auto window = start();
    for (int n = 0; n <= 600; ++n)
        device_->queueChannels(100, 100, 100, 100);
    dialogs_.answerNo();
    Find<QPushButton>(*window, "cmd_point").click();
    auto& elapsed = Find<QLabel>(*window, "lb_tempoTrascorso");
    EXPECT_EQ(elapsed.text(), "00:00:00");
    clock_.advanceMs(2000);
    ASSERT_TRUE(PumpUntil([&] { return elapsed.text() == "00:00:02"; }));
    Find<QPushButton>(*window, "cmd_ferma").click();
    ASSERT_TRUE(PumpUntil([&] { return Find<QPushButton>(*window, "cmd_point").isEnabled(); }));
    clock_.advanceMs(5000);
    QElapsedTimer wait;
    wait.start();
    PumpUntil([&] { return wait.elapsed() > 1200; });
    EXPECT_EQ(elapsed.text(), "00:00:02");
}

// "Esporta note e mark" during a recording asks before it stops it: No goes
// on recording, nothing written; a cancelled save dialog asks nothing.
TEST_F(MainWindowTest, ExportingNotesDuringARecordingAsksBeforeStoppingIt) {
    auto window = start();
    prepareRecording("viva.txt");
    auto& start = Find<QPushButton>(*window, "cmd_point");
    start.click();
    ASSERT_FALSE(start.isEnabled());
    const std::string recording = folder_.path() + "/viva_25-12-2006@0.txt";
    const std::string out = folder_.path() + "/note.txt";

    dialogs_.answerFile(QString::fromStdString(recording));
    dialogs_.answerCancel();
    Find<QAction>(*window, "enote").trigger();
    dialogs_.answerFile(QString::fromStdString(recording));
    dialogs_.answerFile(QString::fromStdString(out));
    dialogs_.answerNo();
    Find<QAction>(*window, "enote").trigger();
    EXPECT_EQ(dialogs_.questions().back(),
              "Esportare note e mark ferma la registrazione in corso. Continuare?");
    EXPECT_FALSE(start.isEnabled()) << "the recording goes on";
    EXPECT_EQ(Find<QPushButton>(*window, "cmdStop").text(), "REC on");
    EXPECT_FALSE(std::filesystem::exists(out));

    dialogs_.answerFile(QString::fromStdString(recording));
    dialogs_.answerFile(QString::fromStdString(out));
    dialogs_.answerYes();
    Find<QAction>(*window, "enote").trigger();
    ASSERT_TRUE(PumpUntil([&] { return start.isEnabled(); }));
    EXPECT_TRUE(std::filesystem::exists(out));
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
// playback, a recording, a start whose save dialog was cancelled (no
// recording is current then); a file that cannot be played changes nothing.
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
    EXPECT_EQ(window->windowTitle(), CaptionWithFile("menta.txt"));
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
}  // namespace
}  // namespace virelo

namespace virelo {
namespace {

// A recording split every hour, chosen in the menu (and remembered): the
// series goes on in a new file at the first record after midnight, and the
// window follows the file being written.
TEST_F(MainWindowTest, ARecordingSplitEveryHourGoesOnInTheNextFileAndTheWindowFollowsIt) {
    testing::TempFolder home;
    testing::ScopedEnv homeVariable("HOME", QByteArray::fromStdString(home.path()));
    testing::ScopedEnv configVariable("XDG_CONFIG_HOME", std::nullopt);
    {
        auto window = start();
        EXPECT_TRUE(Find<QAction>(*window, "iSplitNone").isChecked());
        Find<QAction>(*window, "iSplitHour").trigger();
    }
    auto window = start();
    ASSERT_TRUE(Find<QAction>(*window, "iSplitHour").isChecked());
    clock_.setLocal(LocalDateTime{2006, 12, 25, 23, 59, 58});
    prepareRecording("notte.txt");
    for (int n = 0; n <= 600; ++n)
        device_->queueChannels(n % 256, 100, 100, 100);
    Find<QPushButton>(*window, "cmd_point").click();
    EXPECT_TRUE(window->windowTitle().endsWith(" [notte_2006-12-25_2359.txt]"))
        << window->windowTitle().toStdString();
    // Record 2 is written when step 512 (00:00:03) arrives, which begins
    // the next file.
    timer_.advanceMs(6000);
    ASSERT_TRUE(PumpUntil([&] {
        return window->windowTitle().endsWith(" [notte_2006-12-26_0000.txt]");
    })) << window->windowTitle().toStdString();
    Find<QPushButton>(*window, "cmd_ferma").click();
    ASSERT_TRUE(PumpUntil([&] { return Find<QPushButton>(*window, "cmd_point").isEnabled(); }));
    EXPECT_EQ(std::filesystem::file_size(folder_.path() + "/notte_2006-12-25_2359.txt"), 2u * 4104);
    EXPECT_TRUE(std::filesystem::exists(folder_.path() + "/notte_2006-12-26_0000.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder_.path() + "/notte.txt"));
}

}  // namespace
}  // namespace virelo

namespace virelo {
namespace {

// "Nome del registratore…": a name is remembered for the next start, one
// that is no recorder's name is refused, an empty one is the default.
TEST_F(MainWindowTest, TheRecorderNameIsRememberedForTheNextStart) {
    testing::TempFolder home;
    testing::ScopedEnv homeVariable("HOME", QByteArray::fromStdString(home.path()));
    testing::ScopedEnv configVariable("XDG_CONFIG_HOME", std::nullopt);
    auto window = start();
    dialogs_.answerText("serra b");
    Find<QAction>(*window, "iRecorderName").trigger();
    dialogs_.answerText("serra-b");
    Find<QAction>(*window, "iRecorderName").trigger();
    ASSERT_EQ(dialogs_.messages().size(), 2);
    EXPECT_TRUE(dialogs_.messages()[0].contains(QString::fromUtf8("«serra b» non è un nome")));
    EXPECT_EQ(
        dialogs_.messages()[1],
        QString::fromUtf8("Il programma userà il registratore «serra-b» dal prossimo avvio."));
    EXPECT_EQ(RememberedRecorderName(), "serra-b");
    {
        testing::ScopedEnv recorderVariable("VX310_RECORDER", std::nullopt);
        ApplyRememberedRecorderName();
        EXPECT_STREQ(std::getenv("VX310_RECORDER"), "serra-b");
    }
    dialogs_.answerText("");
    Find<QAction>(*window, "iRecorderName").trigger();
    EXPECT_EQ(RememberedRecorderName(), "");
}

}  // namespace
}  // namespace virelo

namespace virelo {
namespace {

// "Panoramica giorni…" through the window as the program builds it: the
// recording folded by day; the mouse tells the time and the range; a click
// plays the recording from the record holding that moment.
TEST_F(MainWindowTest, TheOverviewShowsTheDaysAndAClickPlaysFromThatMoment) {
    auto window = start();
    const std::string path = folder_.path() + "/giorni.txt";
    testing::WriteSyntheticRecording(
        path, {2026, 12, 15, 14, 30, 0}, 1, 2 * 86400, [](int64_t i, int channel) {
            return channel == 2 ? static_cast<int>(20 + i / 3600) : 100;
        });
    dialogs_.answerFile(QString::fromStdString(path));
    Find<QAction>(*window, "iOverview").trigger();
    auto& overview = Find<OverviewWindow>(*window, "frmOverview");
    ASSERT_TRUE(overview.isVisible());
    EXPECT_EQ(overview.windowTitle(), "Panoramica giorni - giorni.txt");
    OverviewView& view = overview.view();
    const OverviewLayout& layout = view.layout();
    ASSERT_EQ(layout.folding.days, 3);

    // 10:00 of the second day, in the second row.
    const int64_t ten = CalendarSeconds({2026, 12, 16, 10, 0, 0});
    const int column = layout.folding.columnOf(1, ten).value();
    const QPointF point(layout.left + column + 0.5,
                        layout.top + layout.rowHeight + layout.rowGap + 10);
    QMouseEvent move(QEvent::MouseMove, point, view.mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &move);
    const QString described = Find<QLabel>(overview, "lblPunto").text();
    EXPECT_TRUE(described.startsWith("16/12/2026 ")) << described.toStdString();
    EXPECT_TRUE(described.contains(QString::fromUtf8("canale 2: 39–39")))
        << described.toStdString();

    QMouseEvent press(QEvent::MouseButtonPress, point, view.mapToGlobal(point), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &press);
    ASSERT_TRUE(PumpUntil([&] { return window->windowTitle().endsWith(" [giorni.txt]"); }))
        << window->windowTitle().toStdString();
    const int64_t sample =
        layout.folding.columnSpan(1, column).first - CalendarSeconds({2026, 12, 15, 14, 30, 0});
    EXPECT_EQ(Find<QLineEdit>(*window, "tx_recordN").text(), QString::number(2 + sample / 512));
    overview.close();
}

}  // namespace
}  // namespace virelo

namespace virelo {
namespace {

// A WAV file deleted while the window records: said at Stop, with what
// became of its data, not left silent.
TEST_F(MainWindowTest, AWavFileDeletedWhileRecordingIsToldAtStop) {
    auto window = start();
    for (int n = 0; n <= 1200; ++n)
        device_->queueChannels(n % 256, 100, 100, 100);
    dialogs_.answerYes();
    dialogs_.answerFile(QString::fromStdString(folder_.path() + "/onde.txt"));
    dialogs_.answerText("");
    dialogs_.answerYes();  // the WAV files too
    Find<QPushButton>(*window, "cmd_point").click();
    const std::string recording = folder_.path() + "/onde_25-12-2006@0.txt";
    const std::string wav = folder_.path() + "/onde_25-12-2006@0_Marea_ch2.wav";
    ASSERT_TRUE(std::filesystem::exists(wav));
    std::filesystem::remove(wav);
    timer_.advanceMs(6000);
    ASSERT_TRUE(PumpUntil([&] { return Find<QLineEdit>(*window, "tx_recordN").text() == "2"; }));
    Find<QPushButton>(*window, "cmd_ferma").click();
    ASSERT_TRUE(PumpUntil([&] { return Find<QPushButton>(*window, "cmd_point").isEnabled(); }));
    bool told = false;
    for (const QString& message : dialogs_.messages())
        told |=
            message.startsWith(QString::fromStdString("Il file " + wav + " è stato cancellato"));
    EXPECT_TRUE(told) << dialogs_.messages().join("|").toStdString();
    EXPECT_TRUE(std::filesystem::exists(recording));
}

}  // namespace
}  // namespace virelo

namespace virelo {
namespace {

// A file of a series plays on into the next file of its series; the end is
// told once, after the last.
TEST_F(MainWindowTest, APlaybackOfASeriesPlaysOnIntoItsNextFile) {
    auto window = start();
    const std::string first = folder_.path() + "/serra_2026-12-15_2300.txt";
    const std::string second = folder_.path() + "/serra_2026-12-16_0000.txt";
    WriteRecordingFixture(first, 2, testing::DefaultFixtureByte);
    WriteRecordingFixture(second, 3, testing::DefaultFixtureByte);
    WriteRecordingFixture(folder_.path() + "/altra_2026-12-16_0000.txt", 3,
                          testing::DefaultFixtureByte);
    Find<QLineEdit>(*window, "txt_velocita").setText("0");
    dialogs_.answerFile(QString::fromStdString(first));
    Find<QPushButton>(*window, "cmd_leggiFile").click();
    ASSERT_TRUE(PumpUntil([&] { return !dialogs_.messages().isEmpty(); }));
    EXPECT_EQ(dialogs_.messages(), QStringList{"Fine della lettura"});
    EXPECT_TRUE(window->windowTitle().endsWith(" [serra_2026-12-16_0000.txt]"))
        << window->windowTitle().toStdString();
    EXPECT_EQ(Find<QLineEdit>(*window, "tx_recordN").text(), "5");
}

}  // namespace
}  // namespace virelo
