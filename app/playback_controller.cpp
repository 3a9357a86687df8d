/*
 * Runs the playback of a recording from the choice of the file to the end message. The ways to
 * start one set the current recording and meet in playRecording, which closes the playback before
 * it, opens the file, sends out what the header and the database tell and starts the engine. The
 * engine's signals come back here and are passed on, and its end either starts the next file of a
 * series or tells the user. The run state and the current recording are shared with the rest of
 * the window, so each way out has to leave both in order.
 */
#include "app/playback_controller.h"

#include "export/export_annotations.h"

#include <QTime>

#include "playback/record_navigation.h"
#include "recording/recording_header.h"
#include "recording/recording_path.h"
#include "recording/recording_series.h"

namespace virelo {
namespace {

const QString kPlaybackFilter = QStringLiteral("Text files (*.TXT)|*.txt");
const QString kNothingPlayedYet = QString::fromUtf8(
    "nessun file è stato già mandato in play, selezionare prima un file tramite il tasto play");
const QString kEndOfPlayback = QStringLiteral("Fine della lettura");

// A text that is no valid time is shown as it stands, without its outer blanks: " 25:00:00 "
// becomes "25:00:00".
QString TimeText(const std::string& hhmmss) {
    QTime time = QTime::fromString(QString::fromStdString(hhmmss), QStringLiteral("hh:mm:ss"));
    return time.isValid() ? time.toString(QStringLiteral("hh:mm:ss"))
                          : QString::fromStdString(hhmmss).trimmed();
}

}  // namespace

// engine_ is built from parts_, and peakSearch_ from both, so the three members must stay declared
// in this order.
PlaybackController::PlaybackController(Parts parts, QObject* parent)
    : QObject(parent),
      parts_(std::move(parts)),
      engine_(parts_.run, parts_.pager),
      peakSearch_(parts_.run, engine_) {
    connect(&engine_, &PlaybackEngine::finished, this, &PlaybackController::finished);
    connect(
        &engine_, &PlaybackEngine::recordRead, this,
        [this](int64_t next, const std::string& time) { emit recordShown(next, TimeText(time)); });
    connect(&engine_, &PlaybackEngine::recordFollowed, this, &PlaybackController::blockToAnalyse);
    connect(&engine_, &PlaybackEngine::zoomCorrected, this, &PlaybackController::zoomCorrected);
    connect(&peakSearch_, &PeakSearch::recordRead, this, &PlaybackController::recordNumberShown);
    connect(&peakSearch_, &PeakSearch::finished, this, &PlaybackController::searchEnded);
}

void PlaybackController::report(const Status& status) {
    if (!status.ok())
        parts_.dialogs.inform(QString::fromStdString(status.message()), BoxIcon::Exclamation);
}

void PlaybackController::play() {
    // Sent before the dialog opens, so the window is asked for even when the user then cancels.
    emit channelsWindowWanted();
    QString chosen = parts_.dialogs.openFile(kPlaybackFilter);
    if (chosen.trimmed().isEmpty()) {
        return;  // the current recording stays as it was
    }
    const std::string path = chosen.toStdString();
    // A file that is refused leaves the current recording as it was.
    CurrentRecording& current = parts_.current;
    // These are copies: choose() replaces the values in current, and a refused file needs the old
    // ones for adopt().
    const std::string before[] = {current.path(), current.title(), current.infoText()};
    current.choose(path, FileTitle(path));
    emit elapsedTimeHidden();
    if (!playRecording())
        current.adopt(before[0], before[1], before[2]);
}

void PlaybackController::playFrom(const std::string& path, int64_t record) {
    emit channelsWindowWanted();
    CurrentRecording& current = parts_.current;
    const std::string before[] = {current.path(), current.title(), current.infoText()};
    current.choose(path, FileTitle(path));
    emit elapsedTimeHidden();
    if (!playRecording()) {
        current.adopt(before[0], before[1], before[2]);
        return;
    }
    // The jump has to follow playRecording, which closes the engine and opens the new file; a
    // refused file has returned before it.
    jumpToRecord(record);
}

void PlaybackController::replay() {
    if (parts_.current.empty()) {
        parts_.dialogs.inform(kNothingPlayedYet);
        return;
    }
    emit markNoteCleared();
    playRecording();
}

// A database that does not open is reported but does not stop the playback: only the knob settings
// and the gaps are left out. The run state turns to playing before the file is opened, so both
// early exits go through endPlayback to make it idle again.
bool PlaybackController::playRecording() {
    CurrentRecording& current = parts_.current;
    // A playback that runs is replaced, without its end message.
    abandon();
    Status database = parts_.annotations.openAnnotationDb();
    report(database);
    emit starting();
    parts_.pager.setScreenStartRecord(1);
    if (current.empty()) {
        endPlayback();
        return false;
    }
    parts_.run.beginPlayback();
    peakSearch_.forgetLastPeak();

    Status opened = engine_.open(current.path());
    if (!opened.ok()) {
        // Ended before the message, so that the run state is already idle while the box is open.
        endPlayback();
        report(opened);
        return false;
    }
    // The knobs of a recording that plays; a refused file leaves them.
    if (database.ok())
        lookUpKnobSettings();
    if (database.ok()) {
        auto gaps = LoadRecordingGaps(parts_.annotations, current.title());
        if (gaps)
            engine_.setGaps(gaps.value());
        else
            report(gaps.status());
    }
    const RecordingRecord& header = engine_.header();
    current.setInfoText(ComposeFileInfoText(current.title(), header));
    emit startTimeShown(QString::fromStdString(ReadStartTime(header)));
    int64_t count = engine_.position().recordCount;
    emit recordCountKnown(count);
    // With 10 records, channel 1 of record 10 goes to the analysis; with fewer than 2 nothing is
    // sent. A last record that cannot be read is passed over without a message, as the playback
    // does not depend on it.
    if (count >= 2) {
        RecordingRecord last;
        if (engine_.readRecord(count, last).ok()) {
            emit blockToAnalyse(CopyChannelBlock(last, 1));
        }
    }
    parts_.elapsed.start();
    emit firstScreen();
    engine_.run();
    return true;
}

// The knob positions stored for the recording; 0 where none is stored.
void PlaybackController::lookUpKnobSettings() {
    // The signal goes out whatever the lookup gives, so the knobs of the recording before do not
    // linger. A row with only g1 = 5 gives {5, 0, 0, 0} and stored true; no row or a failed lookup
    // gives four zeros and stored false.
    std::array<int, 4> knobs{};
    bool stored = false;
    auto rows = parts_.annotations.findRecordingInfo(parts_.current.title());
    if (!rows.ok()) {
        report(rows.status());
    } else if (!rows.value().empty()) {
        const RecordingInfoRow& row = rows.value().front();
        knobs = {row.g1.value_or(0), row.g2.value_or(0), row.r1.value_or(0), row.r2.value_or(0)};
        stored = true;
    }
    emit knobSettingsFound(knobs, stored);
}

// The search is cancelled and the playback ended before anything else, as a message box or the
// next file must find nothing running. A failed read tells its own message and skips the end
// message.
void PlaybackController::finished(PlaybackEngine::End end) {
    peakSearch_.cancel();
    endPlayback();
    if (end == PlaybackEngine::End::ReadFailed) {
        parts_.dialogs.inform(QString::fromStdString(engine_.failure()), BoxIcon::Exclamation);
        return;
    }
    // A file of a series plays on into the next one, as one recording.
    if (end == PlaybackEngine::End::Finished) {
        // Only a file played to its end leads on to the next, so a series whose files all open
        // shows the end message once, after its last file.
        if (std::optional<std::string> next = NextFileOfSeries(parts_.current.path())) {
            parts_.current.choose(*next, FileTitle(*next));
            if (playRecording())
                return;
        }
    }
    parts_.dialogs.inform(kEndOfPlayback);
}

// The engine is not closed here; abandon() does that.
void PlaybackController::endPlayback() {
    parts_.elapsed.stop();
    parts_.annotations.release();
    parts_.run.becomeIdle();
}

void PlaybackController::jumpBack() {
    // No target means that no jump is possible from here: neither the engine nor the number shown
    // changes.
    if (auto target = JumpBackTarget(engine_.position().recordCounter)) {
        engine_.jumpTo(*target);
        emit recordNumberShown(*target);
    }
}

void PlaybackController::jumpForward() {
    const PlaybackPosition& p = engine_.position();
    if (auto target = JumpForwardTarget(p.recordCounter, p.recordCount)) {
        engine_.jumpTo(*target);
        emit recordNumberShown(*target);
    }
}

void PlaybackController::jumpToRecord(int64_t record) {
    engine_.jumpTo(record);
    emit recordNumberShown(record);
}

void PlaybackController::scrollTo(int record) {
    engine_.jumpTo(record);
    emit recordNumberShown(record);
}

void PlaybackController::searchPeak(int level) {
    if (parts_.current.empty() || !peakSearch_.start(level))
        return;  // no playback: nothing to search, nothing left behind
    // Of the levels 1 to 4 in the list, only 4 brings up the wait window.
    if (level > 3 && parts_.wait != nullptr) {
        parts_.wait->showWaiting();
        waitShown_ = true;
    }
}

void PlaybackController::searchEnded(std::optional<int64_t> screenRecord) {
    // waitShown_ is set only after parts_.wait was found not null, so the pointer needs no second
    // test.
    if (waitShown_) {
        parts_.wait->hideWaiting();
        waitShown_ = false;
    }
    if (screenRecord)
        emit recordNumberShown(*screenRecord);
}

void PlaybackController::giveWayToLiveSession() {
    abandon();
    engine_.forgetRecordCount();
}

// close() is called even when nothing runs, because a playback that came to its end leaves its
// recording open.
void PlaybackController::abandon() {
    if (engine_.running())
        engine_.abandon();
    engine_.close();
}

}  // namespace virelo
