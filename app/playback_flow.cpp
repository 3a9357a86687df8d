// The main window's playback: Play, RePlay, the start of a playback, what
// each step shows, its end; the record navigation and the timing controls.

#include <QSignalBlocker>
#include <QTime>

#include "acquisition/trace_geometry.h"
#include "analysis/band_graph.h"
#include "app/main_window.h"
#include "app/version.h"
#include "common/locale_number.h"
#include "playback/timing_tables.h"
#include "recording/recording_header.h"
#include "recording/recording_path.h"

namespace virelo {
namespace {

const QString kPlaybackFilter = QStringLiteral("Text files (*.TXT)|*.txt");
const QString kNothingPlayedYet = QString::fromUtf8(
    "nessun file è stato già mandato in play, selezionare prima un file tramite il tasto play");
const QString kEndOfPlayback = QStringLiteral("Fine della lettura");
constexpr int kJump = 4;

// Fits a record number into the int range of the scroll bar: -1 becomes 0, and 3000000000 becomes
// 2147483647.
int ToInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, 0, std::numeric_limits<int>::max()));
}

}  // namespace

void MainWindow::Play() {
    channelsWindow_->placeUnder(*this);
    channelsWindow_->show();
    QString chosen = dialogs_->openFile(kPlaybackFilter);
    // A blank name counts as a cancelled dialog. The test comes before the state is touched, so
    // path and title still belong together.
    if (chosen.trimmed().isEmpty()) {
        return;  // the current recording stays as it was
    }
    state_.recordingPath = chosen.toStdString();
    state_.recordingTitle = FileTitle(state_.recordingPath);
    controls_.lb_tempoTrascorso->setVisible(false);
    reportDatabase(annotations_->OpenAnnotationDb());
    setWindowTitle(CaptionWithFile(QString::fromStdString(state_.recordingTitle)));
    PlayRecording();
}

void MainWindow::RePlay() {
    if (state_.recordingPath.empty()) {
        dialogs_->inform(kNothingPlayedYet);
        return;
    }
    controls_.tx_flynote->clear();
    PlayRecording();
}

// Prepares the state in an order that matters: the old playback is let go first, the file is
// opened before its header and records are read, and the counters and trace positions are set
// last, just before run() uses them.
void MainWindow::PlayRecording() {
    // A playback that runs is replaced, without its end message.
    if (playback_->running())
        playback_->abandon();
    playback_->close();
    annotations_->OpenAnnotationDb();
    ResetBandGraph(bandGraph_->picture().surface());
    state_.paused = false;
    controls_.cmd_point->setEnabled(false);
    controls_.HScroll1->setEnabled(true);
    state_.recordCounter = 1;
    state_.screenStartRecord = 1;
    if (state_.recordingPath.empty())
        return;

    lookUpKnobSettings();
    Status opened = playback_->open(state_.recordingPath);
    if (!opened.ok()) {
        // Stop() comes before the message, so the playback is already ended while the box is open.
        Stop();
        dialogs_->inform(QString::fromStdString(opened.message()), box::kExclamation);
        return;
    }
    const RecordingRecord& header = playback_->header();
    fileInfoText_ = QString::fromStdString(ComposeFileInfoText(state_.recordingTitle, header));
    controls_.lbinizio->setText(QString::fromStdString(ReadStartTime(header)));
    // Only the range is set here; without a value the bar keeps its position as far as the new
    // range allows.
    setScrollBar(ToInt(state_.recordCount));
    // The spectrum starts with channel 1 of the last record. With fewer than 2 records, or when
    // that record cannot be read, it is not updated here.
    if (state_.recordCount >= 2) {
        RecordingRecord last;
        if (playback_->readRecord(state_.recordCount, last).ok()) {
            updateSpectrum(ChannelBlock(last, 1));
        }
    }
    state_.paused = false;
    setPauseColour();
    state_.stopRequested = false;
    elapsedBaseMs_ = clock_->nowMs();
    timer1_.start();
    controls_.lb_tempoTrascorso->setText(QStringLiteral("00:00:00"));
    drawGrid();
    lamps_.resetPermanent();
    refreshLamps();
    state_.xStep = XStepFor(samplesPerSecond(), secondsPerScreen());
    state_.prevY = {};
    state_.currentY = {};
    // The trace begins at the left edge: its first step goes from x = 0 to xStep, with the earlier
    // heights cleared so that no line joins it to the playback before.
    state_.traceX = 0;
    state_.traceXNext = state_.xStep;
    state_.blockPosition = 0;
    // The counter was 1 during the preparation and must stand at 2 when run() starts.
    state_.recordCounter = 2;
    playback_->run();
}

// The knob positions stored for the recording; 0 where none is stored.
void MainWindow::lookUpKnobSettings() {
    // Cleared first, so that a failed lookup or a recording without a row does not keep the knobs
    // of the one before. A row with g1 = 7 and nothing else gives 7, 0, 0, 0.
    state_.knobs = {};
    auto rows = annotations_->FindRecordingInfo(state_.recordingTitle);
    if (!rows.ok() || rows.value().empty())
        return;
    const RecordingInfoRow& row = rows.value().front();
    state_.knobs = {row.g1.value_or(0), row.g2.value_or(0), row.r1.value_or(0), row.r2.value_or(0)};
}

// A failed read shows the engine's message and returns, so neither the change of the pause state
// nor the end message follows it.
void MainWindow::playbackFinished(PlaybackEngine::End end) {
    Stop();
    if (end == PlaybackEngine::End::ReadFailed) {
        dialogs_->inform(QString::fromStdString(playback_->failure()), box::kExclamation);
        return;
    }
    if (controls_.ch_trigger->isChecked()) {
        state_.paused = false;
        setPauseColour();
    }
    dialogs_->inform(kEndOfPlayback);
}

void MainWindow::setScrollBar(int maximum, std::optional<int> value) {
    // A new range can move the bar's value by itself. With its signals blocked, neither that nor
    // setValue is announced as a move. A maximum of 120 gives the range 1 to 120, a maximum of 0
    // gives 0 to 0.
    QSignalBlocker quiet(controls_.HScroll1);
    // The minimum stays 1 (0 only while the maximum is 0, as during a live session).
    controls_.HScroll1->setRange(std::min(1, maximum), maximum);
    if (value)
        controls_.HScroll1->setValue(*value);
}

void MainWindow::showRecordNumber(int64_t nextRecord) {
    controls_.tx_recordN->setText(QString::number(nextRecord));
}

// Playback's own moves of the scroll bar are never taken as a jump.
void MainWindow::moveScrollBar(int64_t value) {
    state_.scrollByUser = false;
    int v = ToInt(value);
    // The maximum grows when needed and never shrinks here: with a maximum of 100, a move to 105
    // makes the range 1 to 105, while a move to 40 leaves it.
    setScrollBar(std::max(controls_.HScroll1->maximum(), v), v);
    state_.scrollByUser = true;
}

void MainWindow::showRecordTime(const std::string& hhmmss) {
    // A text that does not parse as a time is shown trimmed and otherwise unchanged.
    QTime time = QTime::fromString(QString::fromStdString(hhmmss), QStringLiteral("hh:mm:ss"));
    controls_.lb_tempoT->setText(time.isValid() ? time.toString(QStringLiteral("hh:mm:ss"))
                                                : QString::fromStdString(hhmmss).trimmed());
}

void MainWindow::afterRecordRead() {
    // The note of the screen's mark is looked up here once marks are shown.
}

void MainWindow::analyseBlock(BlockBytes channel1) {
    updateSpectrum(channel1);
}

// The text box itself holds the setting, so a change typed during a playback counts from the next
// call on. A text that is no number gives no value.
std::optional<double> MainWindow::speed() {
    return ParseNumber(controls_.txt_velocita->text());
}

std::optional<double> MainWindow::zoom() {
    return ParseNumber(controls_.tx_Xzoom->text());
}

void MainWindow::resetZoomToOne() {
    controls_.tx_Xzoom->setText(QStringLiteral("1"));
}

void MainWindow::jumpBack() {
    // The counter stays at 1 or above: from 5 the jump goes to 1, from 4 there is none.
    if (state_.recordCounter > kJump) {
        state_.recordCounter -= kJump;
        state_.newScreenRequested = true;
        controls_.tx_recordN->setText(QString::number(state_.recordCounter));
        state_.blockPosition = 0;
    }
}

void MainWindow::jumpForward() {
    // The last record can still be reached but not passed: with 10 records a jump from 6 goes to
    // 10, and from 7 there is none.
    if (state_.recordCounter + kJump <= state_.recordCount) {
        state_.newScreenRequested = true;
        state_.recordCounter += kJump;
        controls_.tx_recordN->setText(QString::number(state_.recordCounter));
    }
}

void MainWindow::scrollBarMoved(int value) {
    // With the flag down, the move is taken as the program's own: it is ignored and the flag is
    // raised, so the next move counts as the user's.
    if (!state_.scrollByUser) {
        state_.scrollByUser = true;
        return;
    }
    state_.newScreenRequested = true;
    state_.recordCounter = value;
    controls_.tx_recordN->setText(QString::number(value));
    state_.blockPosition = 0;
}

void MainWindow::slowerSpeed() {
    // A text that is no number is taken as 0 here, while fasterSpeed leaves such a text alone.
    if (auto faster = SlowerSpeed(ParseNumber(controls_.txt_velocita->text()).value_or(0))) {
        controls_.txt_velocita->setText(NumberText(*faster));
    }
}

void MainWindow::fasterSpeed() {
    auto current = ParseNumber(controls_.txt_velocita->text());
    if (!current)
        return;
    if (auto faster = FasterSpeed(*current)) {
        controls_.txt_velocita->setText(NumberText(*faster));
    }
}

void MainWindow::moveSecondsPerScreen(int step) {
    auto next = StepPosition(state_.secondsPerScreenPosition, step,
                             static_cast<int>(kSecondsPerScreenTable[0]));
    // Without a next position nothing changes. Otherwise the position and the text change
    // together, because the next step starts from the position and not from the text.
    if (!next)
        return;
    state_.secondsPerScreenPosition = *next;
    state_.settings.secondsPerScreenText =
        NumberText(kSecondsPerScreenTable[static_cast<size_t>(*next)]).toStdString();
    updateScaleLabels();
}

void MainWindow::fewerSecondsPerScreen() {
    moveSecondsPerScreen(-1);
}
void MainWindow::moreSecondsPerScreen() {
    moveSecondsPerScreen(+1);
}

void MainWindow::moveZoom(int step) {
    if (auto next = StepPosition(state_.zoomPosition, step, static_cast<int>(kZoomTable[0]))) {
        state_.zoomPosition = *next;
        controls_.tx_Xzoom->setText(NumberText(kZoomTable[static_cast<size_t>(*next)]));
    }
    // Unlike moveSecondsPerScreen, this refreshes the labels even when no step was possible.
    updateScaleLabels();
}

void MainWindow::zoomOut() {
    moveZoom(-1);
}
void MainWindow::zoomIn() {
    moveZoom(+1);
}

}  // namespace virelo
