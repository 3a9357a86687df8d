// The main window at start-up and through its menus, with scripted dialogs
// and a device link that records its calls.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "acquisition/trace_geometry.h"
#include "app/about_window.h"
#include "app/main_window.h"
#include "app/version.h"
#include "tests/support/scripted_dialogs.h"
#include "common/twips.h"
#include "common/vb_colour.h"
#include "tests/support/fake_device_link.h"

namespace virelo {
namespace {

using testing::FakeDeviceLink;

class MainWindowTest : public ::testing::Test {
  protected:
    // A window started up as the program starts it; the device fake stays
    // reachable through device_.
    std::unique_ptr<MainWindow> start(bool withDevice = true) {
        MainWindow::Options options;
        options.programFolder = folder_.path().toStdString();
        options.dialogs = &dialogs_;
        options.loadDevice = [this, withDevice](QString* error) -> std::unique_ptr<DeviceLink> {
            if (!withDevice) {
                *error = QStringLiteral(
                    "Impossibile caricare la libreria del registratore "
                    "libvx310d.so");
                return nullptr;
            }
            auto device = std::make_unique<FakeDeviceLink>();
            device_ = device.get();
            return device;
        };
        auto window = std::make_unique<MainWindow>(std::move(options));
        started_ = window->startUp();
        return window;
    }
    std::string colourFile() const { return folder_.path().toStdString() + "/Virelo_conf.txt"; }

    QTemporaryDir folder_;
    ScriptedDialogs dialogs_;
    FakeDeviceLink* device_ = nullptr;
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
    EXPECT_EQ(question.flags, 324);
    EXPECT_EQ(question.title, VersionTitle());
    EXPECT_EQ(device_->calls(),
              (std::vector<std::string>{"SetGain 1 5", "SetGain 2 5", "SetGain 3 5", "SetGain 4 5",
                                        "StartDevice"}));
    EXPECT_TRUE(window->state().stopRequested);
    EXPECT_TRUE(window->state().scrollByUser);
    EXPECT_EQ(window->windowTitle(),
              "Virelo 4 Channels - Ver. 1.2.0 - Progetto per lo studio del comportamento delle "
              "piante ");
    EXPECT_EQ(window->height(), TwipsToPixels(7125));
}

TEST_F(MainWindowTest, StartValuesCaptionsAndTheTriggerList) {
    auto window = start();
    Form1Controls& c = window->controls();
    EXPECT_EQ(c.txt_velocita->text(), "4");
    EXPECT_EQ(c.tx_Xzoom->text(), "1");
    EXPECT_EQ(c.tx_recordN->text(), "0");
    EXPECT_EQ(c.tx_secondi_grafico->text(), "20 Secondi per grafico");
    EXPECT_EQ(c.tx_sec_quadretto_griglia->text(), "1 Secondi per quadretto");
    EXPECT_EQ(c.tx_secondi_quad_freq->text(), "1");
    const ProgramState& s = window->state();
    EXPECT_EQ(s.settings.samplesPerSecondText, "100");
    EXPECT_EQ(s.settings.secondsPerScreenText, "20");
    EXPECT_EQ(s.secondsPerScreenPosition, 8);
    EXPECT_EQ(s.zoomPosition, 2);
    EXPECT_EQ(s.voltRange, 6);
    EXPECT_EQ(s.triggerLevels, (std::array<int, 6>{3000, 3600, 4200, 4800, 5400, 6000}));
    ASSERT_EQ(c.lst_trigger->count(), 4);
    EXPECT_EQ(c.lst_trigger->currentItem()->text(), "3");

    struct Caption {
        QAbstractButton* button;
        const char* text;
    };
    const Caption captions[] = {
        {c.cmd_point, "Start"},
        {c.cmd_ferma, "Stop"},
        {c.cmdStop, "REC off"},
        {c.cmd_leggiFile, "Play"},
        {c.cmd_pausa, "Pause"},
        {c.Command2, "Stop"},
        {c.cmd_RePlay, "RePlay"},
        {c.cmd_back, "<  Indietro"},
        {c.cmd_next, "Avanti  >"},
        {c.ch_mark, "mark"},
        {c.cmd_mark_indietro, "< Mark"},
        {c.cmd_mark_avanti, " Mark >"},
        {c.cmd_note, "Note"},
        {c.cmd_listaMark, "Lista mark"},
        {c.cmd_trigger, "Cerca >"},
        {c.ch_trigger, "attiva trig"},
        {c.ch_channel[0], "increspature"},
        {c.ch_channel[1], "marea"},
        {c.ch_channel[2], "marea"},
        {c.ch_channel[3], "increspature"},
    };
    for (const Caption& caption : captions) {
        EXPECT_EQ(caption.button->text(), QString::fromUtf8(caption.text));
    }
    EXPECT_FALSE(c.cmdStop->isEnabled());
    for (QCheckBox* box : c.ch_channel)
        EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(c.cmd_grafico_ch3_4->toolTip(), "Visualizza marea su grafico separato");
    EXPECT_EQ(c.HScroll1->minimum(), 1);
    EXPECT_EQ(c.HScroll1->maximum(), 1);
    EXPECT_EQ(c.HScroll1->singleStep(), 4);
}

TEST_F(MainWindowTest, AMissingDeviceLibraryEndsTheStartWithItsName) {
    auto window = start(false);
    EXPECT_FALSE(started_);
    ASSERT_EQ(dialogs_.messages().size(), 1);
    EXPECT_TRUE(dialogs_.messages()[0].contains("libvx310d.so"));
}

TEST_F(MainWindowTest, WithoutAColourFileTheDefaultsAreUsedAndNoFileIsWritten) {
    auto window = start();
    EXPECT_EQ(window->colours().ripple, 65535u);
    EXPECT_EQ(window->colours().tide, 16777215u);
    EXPECT_FALSE(std::filesystem::exists(colourFile()));
    EXPECT_EQ(window->stepSettings().rippleColour, 65535u);
}

TEST_F(MainWindowTest, AChosenColourIsWrittenAndReadAtTheNextStart) {
    {
        auto window = start();
        dialogs_.answerColour(QColor(255, 0, 0));
        window->controls().iColIncresp->trigger();
        EXPECT_EQ(window->colours().ripple, 255u);
    }
    std::ifstream file(colourFile(), std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    EXPECT_EQ(content.str(), " 255          colore increspatura\r\n 16777215     colore marea\r\n");

    auto next = start();
    EXPECT_EQ(next->colours().ripple, 255u);
    EXPECT_EQ(next->stepSettings().rippleColour, 255u);
}

TEST_F(MainWindowTest, ACancelledColourDialogChangesNothing) {
    auto window = start();
    dialogs_.answerCancel();
    window->controls().iColMarea->trigger();
    EXPECT_EQ(window->colours().tide, 16777215u);
    EXPECT_FALSE(std::filesystem::exists(colourFile()));
}

TEST_F(MainWindowTest, ResettingTheStartValues) {
    auto window = start();
    Form1Controls& c = window->controls();
    auto disturb = [&] {
        c.tx_Xzoom->setText("4");
        c.txt_velocita->setText("20");
        window->state().settings.secondsPerScreenText = "0.4";
        window->state().secondsPerScreenPosition = 3;
        window->state().markPending = true;
        window->setWindowTitle("something else");
    };
    disturb();
    dialogs_.answerNo();
    c.iDefault->trigger();
    EXPECT_EQ(dialogs_.questions().back(), "Vuoi reimpostare i valori iniziali?");
    EXPECT_EQ(c.tx_Xzoom->text(), "4");
    EXPECT_EQ(window->windowTitle(), "something else");

    dialogs_.answerYes();
    c.iDefault->trigger();
    EXPECT_EQ(c.tx_Xzoom->text(), "1");
    EXPECT_EQ(c.txt_velocita->text(), "4");
    EXPECT_EQ(window->state().settings.secondsPerScreenText, "20");
    EXPECT_EQ(window->state().secondsPerScreenPosition, 8);
    EXPECT_FALSE(window->state().markPending);
    EXPECT_EQ(c.tx_secondi_grafico->text(), "20 Secondi per grafico");
    EXPECT_EQ(window->windowTitle(), VersionTitle());
}

TEST_F(MainWindowTest, TheChannelsWindowButtonTogglesTheWindowAndItsFlag) {
    auto window = start();
    window->show();
    ChannelsWindow& form2 = window->channelsWindow();
    EXPECT_EQ(form2.windowTitle(), "Virelo - Canali 3 e 4");
    window->controls().cmd_grafico_ch3_4->click();
    EXPECT_TRUE(window->state().channelWindowShown);
    EXPECT_TRUE(form2.isVisible());
    EXPECT_EQ(form2.frameGeometry().top(), window->frameGeometry().bottom() + 1);
    EXPECT_EQ(form2.frameGeometry().left(), window->frameGeometry().left());
    QImage grid = form2.tracePanel().trace().surface().image();
    QPoint centre = form2.tracePanel().trace().surface().pixelAt(4500, kTraceCentre);
    EXPECT_EQ(grid.pixel(centre), FromVbColour(vbcolour::kBlue).rgb());
    window->controls().cmd_grafico_ch3_4->click();
    EXPECT_FALSE(window->state().channelWindowShown);
    EXPECT_FALSE(form2.isVisible());
}

TEST_F(MainWindowTest, EndingTheProgramStopsTheDeviceOnce) {
    auto window = start();
    window->show();
    window->controls().iFine->trigger();
    window->close();
    auto calls = device_->calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "StopDevice"), 1);
    EXPECT_EQ(calls.back(), "StopDevice");
    EXPECT_FALSE(window->isVisible());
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
