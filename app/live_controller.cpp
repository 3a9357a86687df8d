/*
 * Takes a live session with the recorder from the Start question to the final clean-up. start()
 * checks the recorder, builds a new run holding the session and the file recorder, optionally sets
 * up a recording, connects the signals and only then begins; finish() is the common end for a
 * failed start, a cancelled recording and a session that ends by itself. The run is kept after the
 * session ends, so having one does not mean that samples are flowing. A mark flag lives either in
 * the recorder or, while nothing is being recorded, in blockFlagPending_, and is handed from one
 * to the other when a recording starts or stops. Periodic checks watch the time limit and the
 * disk.
 */
#include "app/live_controller.h"

#include <QTime>

#include "app/version.h"
#include "common/locale_number.h"
#include "export/export_annotations.h"
#include "overview/recording_summary.h"
#include "recording/disk_room.h"
#include "recording/recording_header.h"
#include "recording/recording_path.h"
#include "recording/recording_series.h"

namespace virelo {
namespace {

const QString kRecordQuestion = QString::fromUtf8(
    "Vuoi attivare la registrazione? (lunghezza max nome file è di 45 caratteri) ");
const QString kCommentPrompt =
    QStringLiteral("Inserisci un commento sul file che stai per registrare");
const QString kWavQuestion = QStringLiteral("Vuoi registrare anche in formato WAV ?");
// The markers are filled by chained arg() calls in start(), lowest number first, so a reworded
// text must keep its markers and their meaning.
const QString kRecorderSilent =
    QString::fromUtf8("Il registratore non risponde da %1 s: in attesa dei suoi campioni…");
const QString kRecorderAnswered = QString::fromUtf8(
    "Il registratore è rimasto in silenzio per %1 s: mancano %2 campioni (le tracce e la "
    "registrazione saltano quel tratto).");
const QString kFramesMissed = QString::fromUtf8(
    "Il programma è rimasto indietro e %1 campioni letti non hanno trovato posto: le tracce (e la "
    "registrazione) saltano quel tratto.");
const QString kSourceSlower = QString::fromUtf8(
    "La scheda invia %1 campioni al secondo, meno dei %2 letti al secondo: tra un suo campione e "
    "il successivo le letture ripetono l'ultimo. Scegliere meno campioni al secondo.");
const QString kRoomRunningLow = QString::fromUtf8(
    "Lo spazio su disco della registrazione basta ancora per %1: liberare spazio.");
const QString kRoomStop = QString::fromUtf8(
    "Lo spazio su disco della registrazione basta per %1 soltanto: la registrazione si ferma, con "
    "i file interi.");
const QString kTailKept = QString::fromUtf8(
    "Gli ultimi %1 campioni non completano un record: sono conservati accanto alla registrazione, "
    "nel file %2, e la riproduzione, la conversione e le esportazioni li leggono.");

// Seconds to a tenth, as labels write numbers.
QString SecondsText(int64_t ms) {
    // Adding 50 before the integer division rounds to the nearest tenth: 1234 ms becomes 12 and
    // then 1.2, while 1250 ms becomes 13 and then 1.3. Dividing by 100 in whole numbers first
    // drops the remaining digits.
    return NumberText(static_cast<double>((ms + 50) / 100) / 10);
}

}  // namespace

LiveController::LiveController(Parts parts, QObject* parent) : QObject(parent), parts_(parts) {}

LiveController::~LiveController() = default;

// The value is always stored but reaches the pager at once only during a session. Otherwise
// start() passes the step on when the next one begins.
void LiveController::setSecondsPerScreen(double seconds) {
    secondsPerScreen_ = seconds;
    if (sessionRunning())
        parts_.pager.setXStep(timeScale().xStep());
}

// A rate or screen length that is zero or negative is replaced by 100 samples per second or 20
// seconds, so callers get a positive scale even before the settings are filled in.
TimeScale LiveController::timeScale() const {
    double rate = settings_.samplesPerSecond > 0 ? settings_.samplesPerSecond : 100;
    return TimeScale{rate, secondsPerScreen_ > 0 ? secondsPerScreen_ : 20};
}

QString LiveController::timeOfDayText() const {
    LocalDateTime now = parts_.clock.localNow();
    return QTime(now.hour, now.minute, now.second).toString(QStringLiteral("hh:mm:ss"));
}

// Both tests are needed: run_ is empty before the first start, and afterwards it stays in place
// when its session has ended.
bool LiveController::sessionRunning() const {
    return run_ && run_->session().running();
}

// A good status shows nothing, so callers can wrap a call in report() without testing its result
// first.
void LiveController::report(const Status& status, BoxIcon icon) {
    if (!status.ok())
        parts_.dialogs.inform(QString::fromStdString(status.message()), icon);
}

// The order matters: the recording must be set up and the signals connected before the run begins,
// or early samples and messages would find nobody listening. After the check has passed, each
// early return goes through finish(), which undoes what starting() and beginLive() announced.
void LiveController::start() {
    const bool record = parts_.dialogs.askYesNo(kRecordQuestion);
    SendGains(parts_.device);
    // A recorder that cannot deliver starts no session (and no recording).
    if (Status ready = CheckRecorder(parts_.device); !ready.ok()) {
        report(ready, BoxIcon::Critical);
        finish();
        return;
    }
    emit recorderNotice({});
    emit starting();
    parts_.run.beginLive();

    // The new run is fully built before the assignment destroys the previous one. References taken
    // earlier to the old session or recorder are invalid from here on.
    run_ =
        std::make_unique<RecordingRun>(parts_.device, parts_.run, parts_.clock, parts_.tickTimer);
    LiveSession& session = run_->session();
    session.addSink(&parts_.pager);
    // Replaced after the run, because the previous session was given a plain pointer to the old
    // watch. The new watch likewise has to stay alive for as long as its session feeds it.
    drift_ = std::make_unique<DriftWatch>();
    connect(drift_.get(), &DriftWatch::driftSeen, this, [this](const DriftWarning& warning) {
        emit recorderNotice(QString::fromStdString(DriftWarningText(warning)));
    });
    session.addSink(drift_.get());
    session.setHold(hold_);
    roomLowTold_ = false;
    // The Fourier setting is read when a block arrives, not when the connection is made, so
    // switching it during a session takes effect with the next block.
    connect(&run_->recorder(), &SessionRecorder::blockCompleted, this,
            [this](const SampleBlock& channel1) {
                if (settings_.fourier)
                    emit blockRecorded(channel1);
            });
    connect(&run_->recorder(), &SessionRecorder::recordWritten, this,
            &LiveController::recordWritten);
    if (record) {
        if (!startRecording()) {
            finish();
            return;
        }
        parts_.pager.setScreenStartRecord(1);
    }

    // Both labels start from the current time; the second then follows each drawn frame, while the
    // first stays at the start.
    emit startTimeShown(timeOfDayText());
    emit tickTimeShown(timeOfDayText());
    parts_.elapsed.start();
    emit sessionBegins();

    connect(&session, &LiveSession::frameDrawn, this,
            [this] { emit tickTimeShown(timeOfDayText()); });
    // Cleared for each session and set when a failure has been shown, so that stopRecording() does
    // not open further messages about the same files.
    recordingFailureTold_ = false;
    connect(&session, &LiveSession::recordingFailed, this, [this](const QString& message) {
        recordingFailureTold_ = true;
        parts_.dialogs.inform(message, BoxIcon::Critical);
    });
    // A session that ends by itself takes the same path as a failed start, so the clean-up exists
    // in one place.
    connect(&session, &LiveSession::finished, this, &LiveController::finish);
    connect(&session, &LiveSession::framesMissed, this,
            [this](int64_t count) { emit recorderNotice(kFramesMissed.arg(count)); });
    connect(&session, &LiveSession::recorderSilent, this,
            [this](int64_t ms) { emit recorderNotice(kRecorderSilent.arg(SecondsText(ms))); });
    connect(&session, &LiveSession::recorderAnswered, this, [this](int64_t ms, int64_t missing) {
        emit recorderNotice(kRecorderAnswered.arg(SecondsText(ms)).arg(missing));
    });
    connect(&session, &LiveSession::sourceSlowerThanReads, this, [this](double perSecond) {
        emit recorderNotice(
            kSourceSlower.arg(NumberText(perSecond)).arg(NumberText(timeScale().samplesPerSecond)));
    });
    // The empty notice removes an earlier "not responding" text before the dialog reports that the
    // recorder is gone.
    connect(&session, &LiveSession::recorderGone, this, [this](const QString& message) {
        emit recorderNotice({});
        parts_.dialogs.inform(message + QStringLiteral(" Premere Start per ripartire."),
                              BoxIcon::Critical);
    });
    // Minutes become milliseconds, so 2 gives 120000. With the limit switched off, 0 is passed in
    // place of a duration.
    int64_t limitMs =
        settings_.limitOn ? static_cast<int64_t>(settings_.limitMinutes * 60 * 1000) : 0;
    // The pager gets its step before the run begins, so that the first samples are already drawn
    // at the right scale.
    parts_.pager.begin(timeScale().xStep());
    Status begun = run_->begin(timeScale().samplesPerSecond, limitMs);
    if (record) {
        // The header now holds the time of the first tick.
        report(begun, BoxIcon::Exclamation);
        // startRecording() composed this text before the first tick, so it is composed again now
        // that the header has its final start time.
        parts_.current.setInfoText(
            ComposeFileInfoText(parts_.current.title(), run_->recorder().header()));
    }
    emit channelsWindowWanted();
}

// Returns nothing when the user cancels or the name is refused, and has then already shown the
// reason, if there is one. It also tells the recorder whether to split, so run_ must exist before
// the call.
std::optional<RecordingPathChoice> LiveController::chooseRecordingPath() {
    QString chosen =
        WithDefaultSuffix(parts_.dialogs.saveFile(RecordingFilter()), RecordingFilter());
    if (chosen.trimmed().isEmpty())
        return std::nullopt;
    if (splitSeconds_) {
        // The chosen name names the series; its files are always new.
        Result<RecordingSeries> series =
            RecordingSeries::Named(chosen.toStdString(), *splitSeconds_);
        // If the series itself could not be made, its status is carried over into the second
        // result, so the single test below covers both failures.
        Result<std::string> first = series ? series.value().freeFileFor(parts_.clock.localNow())
                                           : Result<std::string>(series.status());
        if (!first) {
            parts_.dialogs.inform(QString::fromStdString(first.message()));
            return std::nullopt;
        }
        run_->recorder().splitInto(series.value());
        RecordingPathChoice choice;
        choice.accepted = true;
        choice.recordingPath = first.value();
        // The title keeps the name the user chose, while the path is that of the first free file
        // in the series; the two can differ.
        choice.chosenTitle = FileTitle(chosen.toStdString());
        return choice;
    }
    run_->recorder().splitInto(std::nullopt);
    // The dated name takes the day the name was chosen; the header's start
    // time is read once the comment has been typed, when recording begins.
    RecordingPathChoice choice =
        ResolveRecordingPath(chosen.toStdString(), parts_.clock.localNow());
    if (!choice.accepted) {
        parts_.dialogs.inform(QString::fromStdString(choice.message));
        return std::nullopt;
    }
    return choice;
}

// The recorder's start: the file, its title, the comment, the WAV files.
// False when the session must not begin (the user cancelled, the title is
// too long, the file cannot be made).
bool LiveController::startRecording() {
    CurrentRecording& current = parts_.current;
    // The current recording is dropped before the dialogs open, so cancelling leaves no current
    // file rather than the previous one.
    current.clear();
    std::optional<RecordingPathChoice> chosen = chooseRecordingPath();
    if (!chosen)
        return false;
    const RecordingPathChoice& choice = *chosen;
    // Cancelling the comment does not cancel the recording: it goes on with an empty comment.
    QString comment =
        parts_.dialogs.inputText(kCommentPrompt, QStringLiteral("4")).value_or(QString());
    RecordingSettings settings;
    settings.samplesPerSecond = NumberText(timeScale().samplesPerSecond).toStdString();
    settings.plannedSeconds = static_cast<int64_t>(settings_.limitMinutes * 60);
    settings.secondsPerScreen = NumberText(secondsPerScreen_).toStdString();
    Status started = run_->startRecording(choice.recordingPath, choice.replace,
                                          comment.toStdString(), settings, parts_.clock.localNow());
    if (!started.ok()) {
        report(started, BoxIcon::Critical);
        return false;
    }
    // The recording becomes the current file under the name it is written
    // to, so that marks and settings made while recording find it again.
    const std::string title = FileTitle(choice.recordingPath);
    current.adopt(choice.recordingPath, title,
                  ComposeFileInfoText(title, run_->recorder().header()));
    // A mark set before the recording began flags its first record.
    if (blockFlagPending_) {
        // The waiting flag is handed to the recorder and then cleared, so one mark cannot flag a
        // record in the next recording too.
        run_->recorder().flagNextBlock();
        blockFlagPending_ = false;
    }

    if (parts_.dialogs.askYesNo(kWavQuestion)) {
        // A failure to make the WAV files is shown but does not stop the main recording, which
        // goes on without them.
        report(run_->createWavFiles(), BoxIcon::Exclamation);
    }
    report(parts_.annotations.openAnnotationDb(), BoxIcon::Exclamation);
    // Gaps of an earlier recording of this title are not this one's.
    report(parts_.annotations.deleteGaps(title), BoxIcon::Exclamation);
    SessionRecorder* recorder = &run_->recorder();
    connect(
        recorder, &SessionRecorder::gapRecorded, this, [this, recorder](const RecordingGap& gap) {
            // The path is read when the gap arrives, so in a series each gap is stored under the
            // file being written at that moment. A failed store becomes a notice, not a dialog,
            // since samples are still coming in.
            Status stored = StoreRecordingGap(parts_.annotations, FileTitle(recorder->path()), gap);
            if (!stored.ok())
                emit recorderNotice(QString::fromStdString(stored.message()));
        });
    // A series goes on in its next file: that file becomes the current one.
    connect(recorder, &SessionRecorder::fileStarted, this, [this, recorder](const QString& next) {
        // This must come before adopt(): until then the current path still names the file just
        // completed, which is the one to summarise.
        summarise(parts_.current.path());
        const std::string nextTitle = FileTitle(next.toStdString());
        (void)parts_.annotations.deleteGaps(nextTitle);
        parts_.current.adopt(next.toStdString(), nextTitle,
                             ComposeFileInfoText(nextTitle, recorder->header()));
    });
    // Recording begins last, once the gap and next-file signals are connected, so that neither can
    // be missed. The run state and the lamp follow.
    run_->beginRecording();
    parts_.run.setRecording(true);
    emit recordingLampChanged(true);
    return true;
}

// Can be called with no run or with nothing being recorded, as finish() does after a failed check:
// the run state and the lamp are then simply set to off.
void LiveController::stopRecording() {
    if (run_) {
        // Read before the recorder is stopped, because the steps below need to know whether there
        // was a recording to complete.
        const bool wasRecording = run_->recorder().recording();
        // Files deleted or moved while they were written: said, with where
        // their data are.
        // (A recording whose failure was told is not told again.)
        if (wasRecording && !recordingFailureTold_) {
            for (const std::string& moved : run_->recorder().filesMovedAway())
                parts_.dialogs.inform(QString::fromStdString(moved + "."), BoxIcon::Exclamation);
        }
        // The recorder outlives the stop, so its path and the number of left-over samples can
        // still be read below. The tail notice appears only if the stop succeeded.
        Status stopped = run_->stopRecording();
        report(stopped, BoxIcon::Exclamation);
        SessionRecorder& recorder = run_->recorder();
        if (wasRecording)
            summarise(recorder.path());
        if (stopped.ok() && wasRecording && recorder.samplesInTail() > 0) {
            emit recorderNotice(kTailKept.arg(recorder.samplesInTail())
                                    .arg(QString::fromStdString(TailPath(recorder.path()))));
        }
        // A flag no record has taken yet waits for the next recording.
        if (wasRecording && recorder.nextBlockFlagged())
            blockFlagPending_ = true;
    }
    parts_.run.setRecording(false);
    emit recordingLampChanged(false);
}

// The overview's summary of a recording just written, brought up to date
// with its records and gaps, so that the overview opens at once.
void LiveController::summarise(const std::string& path) {
    // If the gaps cannot be loaded, the summary is made with an empty list, and its own result is
    // ignored: a problem here does not disturb the end of a recording.
    Result<std::vector<RecordingGap>> gaps = LoadRecordingGaps(parts_.annotations, FileTitle(path));
    (void)LoadRecordingSummary(path, gaps ? gaps.value() : std::vector<RecordingGap>{});
}

void LiveController::finishWavFiles() {
    if (run_)
        report(run_->finishWavFiles(), BoxIcon::Exclamation);
}

// The run is set to idle before stopped() is emitted, so listeners find the final state. The WAV
// files are completed after that, and run_ is kept because they and the recorder are still needed.
void LiveController::finish() {
    parts_.annotations.release();
    stopRecording();
    parts_.elapsed.stop();
    parts_.run.becomeIdle();
    emit stopped();
    finishWavFiles();
}

// A running session is told to stop, and its finished signal leads to finish(). Without one,
// finish() is called directly if a recording is still marked as active or WAV files are still
// open.
void LiveController::endForExit() {
    if (sessionRunning()) {
        run_->session().stopNow();
    } else if (parts_.run.recording() || (run_ && run_->recorder().wavFilesOpen())) {
        finish();
    }
}

void LiveController::checkLimit() {
    if (!run_)
        return;
    run_->session().checkLimit();
    // The disk is looked at on each fifth call: the 5th, the 10th and so on. The counter is not
    // reset between sessions, so the first look in a new one may come sooner.
    if (++limitChecks_ % 5 == 0)
        checkDiskRoom();
}

// Every few seconds while recording: the room left where the recording is
// written, at its rate.
void LiveController::checkDiskRoom() {
    // Uses run_ without testing it, because checkLimit() has already done so; another caller would
    // have to do the same. The session is tested again, since the limit check just before may have
    // ended it.
    SessionRecorder& recorder = run_->recorder();
    if (!recorder.recording() || !sessionRunning())
        return;
    const std::string& path = recorder.path();
    const size_t slash = path.rfind('/');
    // Keeps the slash, so "/data/a.rec" gives "/data/" and a file directly under the root gives
    // "/" and not an empty path. A name without a slash means the working folder.
    Result<int64_t> free =
        FreeBytesAt(slash == std::string::npos ? "." : path.substr(0, slash + 1));
    // When the free space cannot be read, nothing is judged: the recording goes on and the warning
    // state stays as it was.
    if (!free)
        return;
    // The bytes per second include the WAV files while they are open, so the same free space lasts
    // for less time with them.
    const DiskOutlook outlook = JudgeDiskRoom(
        free.value(),
        RecordingBytesPerSecond(timeScale().samplesPerSecond, recorder.wavFilesOpen()),
        kDefaultDiskMarginSeconds);
    const QString left = QString::fromStdString(TimeLeftText(outlook.secondsLeft));
    if (outlook.verdict == DiskVerdict::Stop) {
        // The stop is requested before the message is shown, so it does not wait for the user to
        // answer.
        parts_.run.requestStop();
        parts_.dialogs.inform(kRoomStop.arg(left), BoxIcon::Exclamation);
    } else if (outlook.verdict == DiskVerdict::RunningLow && !roomLowTold_) {
        emit recorderNotice(kRoomRunningLow.arg(left));
    }
    // Remembers whether the shortage has been told, so the notice is not repeated at each check.
    // The verdicts enough, low, low, enough, low give a notice at the second and at the fifth
    // check.
    roomLowTold_ = outlook.verdict != DiskVerdict::Enough;
}

// While recording, the flag goes straight to the recorder. Otherwise it waits here until
// startRecording() hands it to the first record, even if a finished run is still in place.
void LiveController::flagNextBlock() {
    if (run_ && run_->recorder().recording()) {
        run_->recorder().flagNextBlock();
    } else {
        blockFlagPending_ = true;
    }
}

// The flag may be waiting here or already in the recorder, so both places are cleared.
void LiveController::clearBlockFlag() {
    blockFlagPending_ = false;
    if (run_)
        run_->recorder().clearBlockFlag();
}

}  // namespace virelo
