// The main window's live session: Start, Stop, the recorder's dialogs, Pause,
// the time labels and the spectrum of each recorded block.

#include <QApplication>
#include <QTime>

#include "acquisition/trace_geometry.h"
#include "analysis/band_graph.h"
#include "app/main_window.h"
#include "app/version.h"
#include "common/locale_number.h"
#include "common/vb_colour.h"
#include "recording/recording_header.h"
#include "recording/recording_path.h"

namespace virelo {
namespace {

// Start sends this one code to channels 1 to 4 alike, before the recorder or the session exists.
constexpr int kGainCode = 5;
const QString kRecordQuestion = QString::fromUtf8(
    "Vuoi attivare la registrazione? (lunghezza max nome file è di 45 caratteri) ");
const QString kCommentPrompt =
    QStringLiteral("Inserisci un commento sul file che stai per registrare");
const QString kWavQuestion = QStringLiteral("Vuoi registrare anche in formato WAV ?");
const QString kRecordingFilter = QStringLiteral("Text files (*.txt)|*.txt");

}  // namespace

// The time comes from clock_, the same clock the session is given, so the labels and the session
// agree. Hours run from 00 to 23 with leading zeros: 9, 5, 3 gives "09:05:03".
QString MainWindow::timeOfDayText() const {
    LocalDateTime now = clock_->localNow();
    return QTime(now.hour, now.minute, now.second).toString(QStringLiteral("hh:mm:ss"));
}

// Text that is no number, zero and negative values all give 100, so callers can count on a rate
// above zero.
double MainWindow::samplesPerSecond() {
    double rate =
        ParseNumber(QString::fromStdString(state_.settings.samplesPerSecondText)).value_or(100);
    return rate > 0 ? rate : 100;
}

// The same fallback as samplesPerSecond(), with 20: "0" or an empty text gives 20 seconds.
double MainWindow::secondsPerScreen() {
    double seconds =
        ParseNumber(QString::fromStdString(state_.settings.secondsPerScreenText)).value_or(20);
    return seconds > 0 ? seconds : 20;
}

// While a modal dialog of the program is open, the loops do not advance.
bool MainWindow::modalDialogOpen() {
    // Start hands this function to the session as its hold, so it must answer at any moment
    // without touching the window's state.
    return QApplication::activeModalWidget() != nullptr;
}

// Start switches these off because they load or move through a recording; Stop switches them on
// again. cmd_point and HScroll1 are not in the list and are handled apart.
void MainWindow::setNavigationEnabled(bool enabled) {
    Form1Controls& c = controls_;
    for (QPushButton* button : {c.cmd_leggiFile, c.cmd_RePlay, c.cmd_back, c.cmd_next,
                                c.cmd_mark_indietro, c.cmd_mark_avanti, c.cmd_trigger}) {
        button->setEnabled(enabled);
    }
}

void MainWindow::setPauseColour() {
    if (state_.paused) {
        SetBackColour(*controls_.cmd_pausa, vbcolour::kYellow);
    } else {
        ClearBackColour(*controls_.cmd_pausa);
    }
}

// The flag has to change before the loops are poked: a held loop looks at the state when poked and
// would otherwise still see the old value.
void MainWindow::togglePause() {
    state_.paused = !state_.paused;
    setPauseColour();
    resumeLoops();
}

// The order matters: the question first, then playback out of the way, then the recorder and its
// files, and the session last. Nothing is read from the device for a session until begin() at the
// end.
void MainWindow::Start() {
    Form1Controls& c = controls_;
    c.txt_velocita->setText(QStringLiteral("20"));
    state_.settings.recordOption = dialogs_->askYesNo(kRecordQuestion, box::kYesNo);
    c.lb_tempoTrascorso->setVisible(true);
    for (int channel = 1; channel <= 4; ++channel)
        device_->SetGain(channel, kGainCode);
    ResetBandGraph(bandGraph_->picture().surface());
    // A running playback loop is ended before its recording is closed, so the loop does not go on
    // with a closed file.
    if (playback_->running())
        playback_->abandon();
    playback_->close();
    setNavigationEnabled(false);
    setScrollBar(0);
    c.HScroll1->setEnabled(false);
    c.tx_recordN->setText(QStringLiteral("0"));
    state_.recordCount = 0;
    state_.paused = false;
    setPauseColour();
    c.cmd_point->setEnabled(false);

    // Each Start gets a recorder of its own, even when nothing is to be recorded: the session is
    // given it either way.
    recorder_ = std::make_unique<SessionRecorder>(*device_);
    recorder_->setBlockHook([this](BlockBytes channel1) { updateSpectrum(channel1); });
    if (state_.settings.recordOption) {
        // A start that was cancelled or failed goes through Stop, which undoes the disabled
        // buttons above, and returns before a session is made or the clock labels are set.
        if (!startRecording()) {
            Stop();
            return;
        }
        // Records and screens count from 1, while recordCount above starts at 0.
        state_.recordCounter = 1;
        state_.screenStartRecord = 1;
    }
    // The previous Stop left this flag true. It is cleared before begin(), or the new session
    // would start with a stop request already standing.
    state_.stopRequested = false;

    c.lbinizio->setText(timeOfDayText());
    c.lb_tempoT->setText(timeOfDayText());
    // The base for showElapsedTime(), which shows the time now less this value. It is taken before
    // the timer starts, so no tick measures from the last session.
    elapsedBaseMs_ = clock_->nowMs();
    timer1_.start();
    c.lb_tempoTrascorso->setText(QStringLiteral("00:00:00"));
    drawGrid();

    // View, recorder, hold, limit and connections are all set before begin(), so that the first
    // pass and the first signal find them in place. The session gets plain pointers; recorder_
    // stays the owner.
    session_ = std::make_unique<LiveSession>(state_, *device_, *clock_, options_.tickTimer);
    session_->setView(this);
    session_->setRecorder(recorder_.get());
    session_->setHold(&MainWindow::modalDialogOpen);
    if (state_.settings.sessionLimitOn) {
        double minutes =
            ParseNumber(QString::fromStdString(state_.settings.sessionLimitMinutesText))
                .value_or(0);
        // Fractions of a minute count: 1.5 gives 1.5 * 60 * 1000 = 90000 ms. Text that is no
        // number gives 0.
        session_->setLimitMs(static_cast<int64_t>(minutes * 60 * 1000));
    }
    connect(session_.get(), &LiveSession::recordingFailed, this,
            [this](const QString& message) { dialogs_->inform(message, box::kCritical); });
    connect(session_.get(), &LiveSession::finished, this, &MainWindow::sessionFinished);
    connect(session_.get(), &LiveSession::framesMissed, this, [this](int64_t count) {
        dialogs_->inform(QString::fromUtf8("Durante la pausa sono stati letti più campioni di "
                                           "quanti se ne possano tenere in attesa: %1 campioni "
                                           "sono andati persi e le tracce (e la registrazione) "
                                           "saltano quel tratto.")
                             .arg(count),
                         box::kExclamation);
    });
    session_->begin();
    channelsWindow_->placeUnder(*this);
    channelsWindow_->show();
}

// The recorder's start: the file, its title, the comment, the WAV files.
// False when the session must not begin (the user cancelled, the title is
// too long, the file cannot be made).
bool MainWindow::startRecording() {
    // Cleared before the first question, so each early return below leaves no current file instead
    // of the previous one.
    state_.recordingPath.clear();
    state_.recordingTitle.clear();
    QString chosen = dialogs_->saveFile(kRecordingFilter);
    // A cancelled dialog and a name of blanks only are treated alike: no recording.
    if (chosen.trimmed().isEmpty()) {
        return false;
    }
    // Read once and used for both the path and the recorder's start, so the two cannot differ by
    // the time the user spends on the comment.
    LocalDateTime now = clock_->localNow();
    RecordingPathChoice choice = ResolveRecordingPath(chosen.toStdString(), now);
    if (!choice.accepted) {
        dialogs_->inform(QString::fromStdString(choice.message));
        return false;
    }
    // Cancelling the comment does not cancel the recording; it goes on with an empty comment.
    QString comment = dialogs_->inputText(kCommentPrompt, QStringLiteral("4")).value_or(QString());
    RecordingSettings settings;
    settings.samplesPerSecond = state_.settings.samplesPerSecondText;
    double minutes =
        ParseNumber(QString::fromStdString(state_.settings.sessionLimitMinutesText)).value_or(0);
    // Taken from the limit's text whether or not the limit is switched on: 2.5 minutes gives 150
    // seconds, unreadable text 0.
    settings.plannedSeconds = static_cast<int64_t>(minutes * 60);
    settings.secondsPerScreen = state_.settings.secondsPerScreenText;
    Status started =
        recorder_->start(choice.recordingPath, comment.toStdString(), settings, now, state_);
    if (!started.ok()) {
        dialogs_->inform(QString::fromStdString(started.message()), box::kCritical);
        return false;
    }
    // The recording becomes the current file under the name it is written
    // to, so that marks and settings made while recording find it again.
    state_.recordingPath = choice.recordingPath;
    state_.recordingTitle = FileTitle(choice.recordingPath);
    QString title = QString::fromStdString(state_.recordingTitle);
    // The text needs the recorder's header, so it is composed after start() has succeeded.
    fileInfoText_ =
        QString::fromStdString(ComposeFileInfoText(state_.recordingTitle, recorder_->header()));
    setWindowTitle(CaptionWithFile(title));

    // Reset first, so that an answer of No does not leave the last recording's value for
    // finishWavFiles() to act on. WAV files that cannot be made are told to the user, but the
    // recording goes on without them.
    state_.recordWav = false;
    if (dialogs_->askYesNo(kWavQuestion, box::kYesNo)) {
        Status wav = recorder_->createWavFiles(state_);
        if (!wav.ok()) {
            dialogs_->inform(QString::fromStdString(wav.message()), box::kExclamation);
        }
    }
    reportDatabase(annotations_->OpenAnnotationDb());
    // Comes after the last question, so the time spent in the dialogs is not part of the
    // recording.
    recorder_->begin(state_);
    controls_.cmdStop->setText(QStringLiteral("REC on"));
    SetBackColour(*controls_.cmdStop, vbcolour::kRed);
    return true;
}

// Can run twice for one session: sessionFinished() calls it while recording is on, and Stop calls
// it again. Before the first Start there is no recorder and only the flag and the button change.
void MainWindow::stopRecording() {
    if (recorder_)
        recorder_->stop(state_);
    state_.recording = false;
    controls_.cmdStop->setText(QStringLiteral("REC off"));
    SetBackColour(*controls_.cmdStop, vbcolour::kYellow);
}

void MainWindow::finishWavFiles() {
    if (!recorder_ || !state_.recordWav)
        return;
    Status finished = recorder_->finishWavFiles(state_);
    if (!finished.ok()) {
        dialogs_->inform(QString::fromStdString(finished.message()), box::kExclamation);
    }
}

// Does not end the loop itself: it closes the recording, raises stopRequested and pokes the loops
// at the end. When the session then reports its end, sessionFinished() calls Stop a second time,
// so each step here must bear repeating.
void MainWindow::Stop() {
    annotations_->Release();
    state_.settings.recordOption = false;
    stopRecording();
    state_.stopRequested = true;
    timer1_.stop();
    controls_.cmd_point->setEnabled(true);
    state_.paused = false;
    setPauseColour();
    setNavigationEnabled(true);
    finishWavFiles();
    // Last, because a loop held by a pause needs to find stopRequested set and paused cleared when
    // it looks.
    resumeLoops();
}

// A loop held by a pause looks at the state again: it resumes, or ends
// when Stop was asked for.
void MainWindow::resumeLoops() {
    if (session_)
        session_->poke();
    playback_->poke();
}

// The reason for the end is not used. A recording still open is closed here first, since Stop
// releases the annotations before it closes the recording.
void MainWindow::sessionFinished(LiveSession::End) {
    if (state_.recording)
        stopRecording();
    Stop();
}

// Fine or the window's close during a session: the loop is ended at once and
// the recording completed, without waiting for the event loop.
void MainWindow::endSessionForExit() {
    if (playback_->running())
        playback_->abandon();
    // Stop completes the files first; stopNow() then ends the loop without a further event. With
    // no session running, an open recording or open WAV files still need Stop.
    if (session_ && session_->running()) {
        Stop();
        session_->stopNow();
    } else if (state_.recording || state_.recordWav) {
        Stop();
    }
}

void MainWindow::showElapsedTime() {
    controls_.lb_tempoTrascorso->setText(
        QString::fromStdString(ElapsedText(clock_->nowMs() - elapsedBaseMs_)));
    // The session limit is checked on the same tick that renews the label, so the limit is noticed
    // no more finely than the label moves.
    if (session_)
        session_->checkLimit();
}

// Reached through the recorder's block hook. With the spectrum switched off the graph keeps its
// last picture. spectrum_ is a member that each block overwrites.
void MainWindow::updateSpectrum(BlockBytes channel1) {
    if (!state_.settings.fourier)
        return;
    ComputeBlockSpectrum(AnalysisBlock::FromBytes(channel1), spectrum_);
    // The graph takes a whole rate, so a fraction is cut off: 62.5 is drawn as 62.
    DrawBandGraph(bandGraph_->picture().surface(), spectrum_, static_cast<int>(samplesPerSecond()),
                  state_.bandBarWidth);
}

// The lamps belong to one screen, so they are reset with the new grid and then shown again in that
// state.
void MainWindow::startNewScreen() {
    drawGrid();
    lamps_.resetScreen();
    refreshLamps();
}

void MainWindow::showTickTime() {
    controls_.lb_tempoT->setText(timeOfDayText());
}

void MainWindow::showRecordWritten(int64_t record) {
    controls_.tx_recordN->setText(QString::number(record));
}

}  // namespace virelo
