#include "app/main_window.h"

#include <QCloseEvent>
#include <QMessageBox>

#include "acquisition/trace_geometry.h"
#include "app/about_window.h"
#include "app/version.h"
#include "common/locale_number.h"
#include "common/qt_dialogs.h"
#include "common/twips.h"
#include "common/vb_colour.h"

namespace virelo {
namespace {

constexpr int kWindowHeightTwips = 7125;
constexpr int kWindowWidthTwips = 14250;
constexpr int kGainCode = 5;

const QString kUpdateQuestion = QString::fromUtf8(
    "Controllo se ci sono aggiornamenti del programma Virelo? Per l'operazione occorre essere "
    "collegati ad Internet ed impiegherà alcuni secondi..");

double NumberOr(const QString& text, double fallback) {
    return ParseNumber(text).value_or(fallback);
}

}  // namespace

MainWindow::MainWindow(Options options)
    : options_(std::move(options)),
      clock_(options_.clock != nullptr ? options_.clock : &systemClock_) {
    setObjectName(QStringLiteral("Form1"));
    if (options_.dialogs != nullptr) {
        dialogs_ = options_.dialogs;
    } else {
        ownDialogs_ = std::make_unique<QtDialogs>(this);
        dialogs_ = ownDialogs_.get();
    }
    BuildForm1(*this, controls_);
    channelsWindow_ = new ChannelsWindow(this);
    display_ = std::make_unique<TraceDisplay>(
        controls_.tracePanel->surfaces(), channelsWindow_->tracePanel().surfaces(), state_, lamps_);
    bandGraph_ = new BandGraphWindow(state_, this);
    annotations_ = std::make_unique<AnnotationDb>(options_.programFolder);
    playback_ = std::make_unique<PlaybackEngine>(state_, *static_cast<PlaybackView*>(this));
    connect(playback_.get(), &PlaybackEngine::finished, this, &MainWindow::playbackFinished);
    playback_->setHold(&MainWindow::modalDialogOpen);
    timer1_.setInterval(1000);
    connect(&timer1_, &QTimer::timeout, this, &MainWindow::showElapsedTime);
    connectControls();
}

MainWindow::~MainWindow() = default;

bool MainWindow::startUp() {
    setWindowTitle(StartupCaption());
    if (dialogs_->askYesNo(kUpdateQuestion, box::kYesNo | box::kInformation | box::kDefaultButton2,
                           VersionTitle())) {
        // The check itself is not part of this build; Yes goes on like No.
    }
    SetStartValues();

    QString error;
    device_ = options_.loadDevice ? options_.loadDevice(&error) : nullptr;
    if (!device_) {
        dialogs_->inform(error.isEmpty() ? QStringLiteral("Impossibile caricare la libreria del "
                                                          "registratore libvx310d.so")
                                         : error,
                         box::kCritical);
        return false;
    }
    for (int channel = 1; channel <= 4; ++channel) {
        device_->SetGain(channel, kGainCode);
    }
    resize(TwipsToPixels(kWindowWidthTwips), TwipsToPixels(kWindowHeightTwips));
    device_->StartDevice();
    state_.stopRequested = true;
    drawGrid();
    state_.paused = false;
    state_.scrollByUser = true;

    controls_.lst_trigger->clear();
    controls_.lst_trigger->addItems({"1", "2", "3", "4"});
    state_.triggerLevels = {3000, 3600, 4200, 4800, 5400, 6000};
    controls_.lst_trigger->setCurrentRow(2);
    state_.bandBarWidth = 1;
    reportDatabase(annotations_->CheckAnnotationDb());

    colours_ = ReadColourFile(options_.programFolder);
    applyChannelColours();
    return true;
}

void MainWindow::SetStartValues() {
    state_.zoomPosition = 2;
    controls_.tx_Xzoom->setText(QStringLiteral("1"));
    state_.secondsPerScreenPosition = 8;
    state_.settings.secondsPerScreenText = "20";
    state_.settings.secondsPerCellText = "1";
    controls_.txt_velocita->setText(QStringLiteral("4"));
    state_.voltRange = 6;
    state_.settings.samplesPerSecondText = "100";
    state_.markPending = false;
}

void MainWindow::drawGrid() {
    display_->DrawGrid();
    updateScaleLabels();
}

void MainWindow::updateScaleLabels() {
    double seconds = NumberOr(QString::fromStdString(state_.settings.secondsPerScreenText), 20);
    double zoom = NumberOr(controls_.tx_Xzoom->text(), 0);
    ScaleLabelValues values = ScaleLabelsFor(seconds, zoom);
    QString perCell = NumberText(values.secondsPerCell);
    state_.settings.secondsPerCellText = perCell.toStdString();
    controls_.tx_secondi_grafico->setText(NumberText(values.secondsPerScreen) +
                                          QStringLiteral(" Secondi per grafico"));
    controls_.tx_sec_quadretto_griglia->setText(perCell + QStringLiteral(" Secondi per quadretto"));
    controls_.tx_secondi_quad_freq->setText(perCell);
}

StepSettings MainWindow::stepSettings() const {
    StepSettings settings;
    for (size_t k = 0; k < 4; ++k) {
        settings.channelEnabled[k] = controls_.ch_channel[k]->isChecked();
    }
    settings.triggerOn = controls_.ch_trigger->isChecked();
    QListWidgetItem* chosen = controls_.lst_trigger->currentItem();
    settings.triggerCells = chosen ? chosen->text().toInt() : 3;
    settings.rippleColour = colours_.ripple;
    settings.tideColour = colours_.tide;
    return settings;
}

void MainWindow::drawSampleStep(const SampleFrame& frame) {
    display_->DrawSampleStep(frame, stepSettings());
    if (lamps_.changed)
        refreshLamps();
}

void MainWindow::refreshLamps() {
    lamps_.changed = false;
    auto show = [](QLabel* lamp, bool lit) {
        lamp->setStyleSheet(lit ? QStringLiteral("background-color: rgb(255,128,0); border: 1px "
                                                 "solid black;")
                                : QStringLiteral("background-color: white; border: 1px solid "
                                                 "black;"));
    };
    for (size_t i = 0; i < 5; ++i) {
        show(controls_.lbl_alert[i], lamps_.screen[i]);
        show(controls_.lbl_alertPerm[i], lamps_.permanent[i]);
    }
}

void MainWindow::toggleChannelsWindow() {
    if (state_.channelWindowShown) {
        state_.channelWindowShown = false;
        channelsWindow_->hide();
    } else {
        state_.channelWindowShown = true;
        channelsWindow_->placeUnder(*this);
        channelsWindow_->show();
        display_->DrawChannels34Grid();
    }
}

void MainWindow::applyChannelColours() {
    SetBackColour(*controls_.ch_channel[0], colours_.ripple);
    SetBackColour(*controls_.ch_channel[1], colours_.tide);
    SetBackColour(*controls_.ch_channel[3], vbcolour::kYellow);
    SetBackColour(*controls_.ch_channel[2], vbcolour::kWhite);
}

void MainWindow::connectControls() {
    Form1Controls& c = controls_;
    connect(c.cmd_grafico_ch3_4, &QToolButton::clicked, this, &MainWindow::toggleChannelsWindow);
    connect(c.iDefault, &QAction::triggered, this, &MainWindow::resetStartValues);
    connect(c.iColIncresp, &QAction::triggered, this, [this] { chooseColour(true); });
    connect(c.iColMarea, &QAction::triggered, this, [this] { chooseColour(false); });
    connect(c.iInfo, &QAction::triggered, this, &MainWindow::showAbout);
    connect(c.iFine, &QAction::triggered, this, &MainWindow::close);
    connect(c.cmd_point, &QPushButton::clicked, this, &MainWindow::Start);
    connect(c.cmd_ferma, &QPushButton::clicked, this, &MainWindow::Stop);
    connect(c.Command2, &QPushButton::clicked, this, &MainWindow::Stop);
    connect(c.cmd_pausa, &QPushButton::clicked, this, &MainWindow::togglePause);
    connect(&c.tracePanel->panel(), &Canvas::clicked, this, &MainWindow::togglePause);
    connect(c.iAdvanced, &QAction::triggered, this, &MainWindow::showBandGraph);
    connect(c.cmd_leggiFile, &QPushButton::clicked, this, &MainWindow::Play);
    connect(c.cmd_RePlay, &QPushButton::clicked, this, &MainWindow::RePlay);
    connect(c.cmd_back, &QPushButton::clicked, this, &MainWindow::jumpBack);
    connect(c.cmd_next, &QPushButton::clicked, this, &MainWindow::jumpForward);
    connect(c.HScroll1, &QScrollBar::valueChanged, this, &MainWindow::scrollBarMoved);
    connect(c.cmd_vle_piu, &QPushButton::clicked, this, &MainWindow::slowerSpeed);
    connect(c.cmd_vel_meno, &QPushButton::clicked, this, &MainWindow::fasterSpeed);
    connect(c.cmd_freq_meno, &QPushButton::clicked, this, &MainWindow::fewerSecondsPerScreen);
    connect(c.cmd_freq_piu, &QPushButton::clicked, this, &MainWindow::moreSecondsPerScreen);
    connect(c.cmd_Xzoom_indietro, &QPushButton::clicked, this, &MainWindow::zoomOut);
    connect(c.cmd_Xzoom_avanti, &QPushButton::clicked, this, &MainWindow::zoomIn);
    for (QAction* later : {c.iupgrade, c.iupgrademanuale, c.iReg, c.iReadRecord, c.idelMark,
                           c.enote, c.iWAV, c.iWAVAanlizer}) {
        connect(later, &QAction::triggered, this, &MainWindow::notAvailableYet);
    }
}

void MainWindow::notAvailableYet() {
    dialogs_->inform(
        QStringLiteral("Questa funzione non è ancora disponibile in questa versione."));
}

void MainWindow::reportDatabase(const DbStatus& status) {
    if (!status.ok()) {
        dialogs_->inform(QString::fromStdString(status.message()), box::kExclamation);
    }
}

void MainWindow::resetStartValues() {
    if (!dialogs_->askYesNo(QStringLiteral("Vuoi reimpostare i valori iniziali?"), box::kYesNo)) {
        return;
    }
    SetStartValues();
    drawGrid();
    setWindowTitle(VersionTitle());
}

void MainWindow::chooseColour(bool ripple) {
    uint32_t& colour = ripple ? colours_.ripple : colours_.tide;
    std::optional<QColor> chosen = dialogs_->chooseColour(FromVbColour(colour));
    if (!chosen) {
        return;  // a cancelled dialog changes nothing
    }
    colour = ToVbColour(*chosen);
    applyChannelColours();
    std::string error;
    if (!WriteColourFile(options_.programFolder, colours_, &error)) {
        dialogs_->inform(QString::fromStdString(error), box::kExclamation);
    }
}

void MainWindow::showAbout() {
    AboutWindow about(this);
    about.exec();
}

void MainWindow::showBandGraph() {
    bandGraph_->show();
    bandGraph_->raise();
    bandGraph_->activateWindow();
}

// Ending the program: whatever is being recorded is completed first (the
// complete blocks in the file, the WAV files with their sizes, the LED out),
// then the device is stopped and every window closes.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (!ended_) {
        ended_ = true;
        endSessionForExit();
        if (device_)
            device_->StopDevice();
        channelsWindow_->close();
        bandGraph_->close();
    }
    event->accept();
}

}  // namespace virelo
