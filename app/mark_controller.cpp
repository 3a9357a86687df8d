/*
 * Turns clicks on the trace and the mark buttons into marks in the mark book, and gathers the
 * notes of the screen being played. It draws nothing and moves nothing itself: lines, jumps, note
 * texts and comment windows go out as signals. Marks are filed under the recording's title, so the
 * methods that use the current recording first check that there is one. A failure from the book is
 * told to the user and ends the action. The one state kept between calls is `screenNotes_`, which
 * recordRead uses to look up each record once per screen.
 */
#include "app/mark_controller.h"

#include <algorithm>

#include "recording/recording_path.h"

namespace virelo {
namespace {

const QString kCommentQuestion = QStringLiteral("Vuoi inserire anche un commento?");
const QString kPlaybackFilter = QStringLiteral("Text files (*.TXT)|*.txt");
const QString kDeleteAllQuestion =
    QStringLiteral("Vuoi eliminare tutti i mark dal file di registrazione: ");
const QString kAllDeleted =
    QStringLiteral("Tutti i marker sono stati eliminati dal file di registrazione: ");
const QString kNoFileForMarks = QStringLiteral("Per vedere i mark devi prima aprire un file");
const QString kShowNotesQuestion =
    QStringLiteral("Questa funzione permette di visualizzare le note inserite sui mark, attivo?");
const QString kShowNotesText = QStringLiteral(
    "In questo riquadro vengono visualizzate le note inserite sui mark, mentre scorre la lettura "
    "dei dati");
const QString kMarkNotStored = QString::fromUtf8(
    "Il mark (o il suo commento) non è stato salvato nel database delle annotazioni: ");

// Holds at the limits instead of wrapping: 3000000000 becomes 2147483647, not a negative number.
int32_t RecordNumber(int64_t record) {
    return static_cast<int32_t>(std::clamp<int64_t>(record, INT32_MIN, INT32_MAX));
}

}  // namespace

// The note is appended rather than passed to arg(), so a "%1" typed by the user stays as typed.
QString MarkNoteText(int32_t record, const QString& recordTime, const std::string& note) {
    return QStringLiteral("n° Record %1 alle %2\n").arg(record).arg(recordTime) +
           QString::fromStdString(note);
}

MarkController::MarkController(Parts parts, QObject* parent) : QObject(parent), parts_(parts) {}

int32_t MarkController::screenRecord() const {
    return RecordNumber(parts_.pager.screenStartRecord());
}

// Placing a mark and listing the marks both ask here, so they mean the same record for the same
// screen.
Result<int32_t> MarkController::markRecord() {
    return parts_.book.screenMarkRecord(parts_.current.title(), screenRecord());
}

void MarkController::tell(const Status& failure) {
    parts_.dialogs.inform(kMarkNotStored + QString::fromStdString(failure.message()),
                          BoxIcon::Exclamation);
}

void MarkController::traceClicked(bool markingOn) {
    if (!markingOn)
        return;
    // Sent before the recording is checked, so the line is drawn and the next block flagged even
    // when no mark can be stored.
    emit blockFlagWanted();
    emit markLineWanted();
    const CurrentRecording& current = parts_.current;
    // A live view that is not recorded belongs to no recording: the click
    // flags the first record of the next recording only.
    if (current.empty() || (parts_.run.live() && !parts_.run.recording()))
        return;
    Result<int32_t> screenMark = markRecord();
    if (!screenMark.ok()) {
        tell(screenMark.status());
        return;
    }
    const int32_t record = screenMark.value();
    Result<MarkBook::Placed> placed = parts_.book.place(current.title(), record);
    if (!placed.ok()) {
        tell(placed.status());
        return;
    }
    // An existing mark opens its comment without a question. For a new one the user is asked, and
    // a No leaves the mark stored without a comment.
    if (placed.value() == MarkBook::Placed::AlreadyThere ||
        parts_.dialogs.askYesNo(kCommentQuestion))
        pauseForComment(record);
}

void MarkController::pauseForComment(int32_t record) {
    // Paused before the window is asked for, so the trace does not run on while the user writes.
    parts_.run.setPaused(true);
    emit commentWindowWanted(parts_.current.title(), record, false);
}

void MarkController::jumpToPreviousMark() {
    jump(false);
}

void MarkController::jumpToNextMark() {
    jump(true);
}

void MarkController::jump(bool forward) {
    const CurrentRecording& current = parts_.current;
    if (current.empty())
        return;
    auto found = forward ? parts_.book.next(current.title(), screenRecord())
                         : parts_.book.previous(current.title(), screenRecord());
    if (!found.ok()) {
        tell(found.status());
        return;
    }
    // Finding no mark in that direction is not a failure: the view just stays where it is.
    if (found.value())
        emit jumpWanted(*found.value());
}

// With the screen starting at 11 and `nextRecord` 21, the first call looks up records 10 to 20;
// the next call, with 22, looks up only 21.
void MarkController::recordRead(bool showNotes, int64_t nextRecord, const QString& recordTime) {
    const CurrentRecording& current = parts_.current;
    if (!showNotes || current.empty())
        return;
    const int64_t screen = parts_.pager.screenStartRecord();
    const int64_t record = nextRecord - 1;
    int64_t first = 0;
    if (!screenNotes_ || screenNotes_->title != current.title() || screenNotes_->screen != screen) {
        screenNotes_ = ScreenNotes{current.title(), screen, 0, {}};
        first = std::max<int64_t>(1, screen - 1);
    } else {
        first = screenNotes_->lookedUpTo + 1;
    }
    // Everything up to this record was already looked up, as after a step back within the screen.
    if (record < first)
        return;
    // Moved on before the lookup, so a range that fails is not tried again with each new record.
    screenNotes_->lookedUpTo = record;
    auto notes =
        parts_.book.notesBetween(current.title(), RecordNumber(first), RecordNumber(record));
    if (!notes.ok()) {
        tell(notes.status());
        return;
    }
    if (notes.value().empty())
        return;
    for (const MarkBook::Note& note : notes.value()) {
        if (!screenNotes_->text.isEmpty())
            screenNotes_->text += QStringLiteral("\n\n");
        screenNotes_->text += MarkNoteText(note.record, recordTime, note.text);
    }
    // Sends all the notes gathered for this screen, since the box replaces its text.
    emit markNoteShown(screenNotes_->text);
}

void MarkController::showNoteClicked(bool checked) {
    if (checked && parts_.dialogs.askYesNo(kShowNotesQuestion)) {
        emit markNotesShown(true);
        emit markNoteShown(kShowNotesText);
        return;
    }
    // Reached by unticking and also by answering No, which takes the user's tick away again.
    emit markNotesShown(false);
}

void MarkController::deleteAllMarks() {
    QString chosen = parts_.dialogs.openFile(kPlaybackFilter);
    if (chosen.trimmed().isEmpty())
        return;
    // The question shows the full path, but the marks are deleted by title.
    if (!parts_.dialogs.askYesNo(kDeleteAllQuestion + chosen))
        return;
    const std::string title = FileTitle(chosen.toStdString());
    if (Status deleted = parts_.book.deleteAll(title); !deleted.ok()) {
        tell(deleted);
        return;
    }
    parts_.dialogs.inform(kAllDeleted + QString::fromStdString(title));
}

void MarkController::listMarks() {
    const CurrentRecording& current = parts_.current;
    if (current.empty()) {
        parts_.dialogs.inform(kNoFileForMarks);
        return;
    }
    Result<int32_t> record = markRecord();
    if (!record.ok()) {
        tell(record.status());
        return;
    }
    emit commentWindowWanted(current.title(), record.value(), true);
}

}  // namespace virelo
