#include "app/mark_controller.h"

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

int32_t RecordNumber(int64_t record) {
    return static_cast<int32_t>(std::clamp<int64_t>(record, INT32_MIN, INT32_MAX));
}

}  // namespace

QString MarkNoteText(int32_t record, const QString& recordTime, const std::string& note) {
    return QStringLiteral("n° Record %1 alle %2\n").arg(record).arg(recordTime) +
           QString::fromStdString(note);
}

MarkController::MarkController(Parts parts, QObject* parent) : QObject(parent), parts_(parts) {}

void MarkController::tell(const Status& failure) {
    parts_.dialogs.inform(kMarkNotStored + QString::fromStdString(failure.message()),
                          box::kExclamation);
}

template <typename Step>
auto MarkController::retried(Step&& step) -> std::optional<typename decltype(step())::value_type> {
    auto result = step();
    if (!result.ok()) {
        (void)parts_.annotations.OpenAnnotationDb();
        result = step();
    }
    if (!result.ok()) {
        tell(result.status());
        return std::nullopt;
    }
    return std::move(result.value());
}

bool MarkController::retriedStatus(const std::function<Status()>& step) {
    Status status = step();
    if (!status.ok()) {
        (void)parts_.annotations.OpenAnnotationDb();
        status = step();
    }
    if (!status.ok())
        tell(status);
    return status.ok();
}

void MarkController::traceClicked(bool markingOn) {
    if (!markingOn)
        return;
    ProgramState& state = parts_.state;
    state.markPending = true;
    emit markLineWanted();
    // A live view that is not recorded belongs to no recording: the click
    // flags the first record of the next recording only.
    if (state.current.empty() || (liveSession_ && !state.recording))
        return;
    const std::string title = state.current.title;
    const int32_t record = RecordNumber(state.screenStartRecord);
    auto found = retried([&] { return parts_.annotations.FindMark(title, record); });
    if (!found)
        return;
    if (!found->empty()) {
        pauseForComment(record);
        return;
    }
    if (!retriedStatus([&] { return parts_.annotations.AddMark(title, record); }))
        return;
    if (parts_.dialogs.askYesNo(kCommentQuestion, box::kYesNo))
        pauseForComment(record);
}

void MarkController::pauseForComment(int32_t record) {
    parts_.state.paused = true;
    emit pauseChanged();
    emit commentWindowWanted(parts_.state.current.title, record, false);
}

void MarkController::jumpToPreviousMark() {
    jump(false);
}

void MarkController::jumpToNextMark() {
    jump(true);
}

void MarkController::jump(bool forward) {
    const ProgramState& state = parts_.state;
    if (state.current.empty())
        return;
    const int32_t record = RecordNumber(state.screenStartRecord);
    auto rows = retried([&] {
        return forward ? parts_.annotations.NextMark(state.current.title, record)
                       : parts_.annotations.PreviousMark(state.current.title, record);
    });
    if (!rows || rows->empty())
        return;
    emit jumpWanted(rows->front().record);
}

void MarkController::recordRead(bool showNotes, const QString& recordTime) {
    const ProgramState& state = parts_.state;
    if (!showNotes || state.current.empty())
        return;
    auto screen = std::make_pair(state.current.title, state.screenStartRecord);
    if (lastLookedUp_ == screen)
        return;
    lastLookedUp_ = screen;
    auto rows = retried([&] {
        return parts_.annotations.FindMark(state.current.title,
                                           RecordNumber(state.screenStartRecord));
    });
    if (rows && !rows->empty() && rows->front().note)
        emit markNoteShown(MarkNoteText(rows->front().record, recordTime, *rows->front().note));
}

void MarkController::showNoteClicked(bool checked) {
    if (checked && parts_.dialogs.askYesNo(kShowNotesQuestion, box::kYesNo)) {
        emit markNotesShown(true);
        emit markNoteShown(kShowNotesText);
        return;
    }
    emit markNotesShown(false);
}

void MarkController::deleteAllMarks() {
    CurrentRecording& current = parts_.state.current;
    current = {};
    QString chosen = parts_.dialogs.openFile(kPlaybackFilter);
    if (!chosen.trimmed().isEmpty()) {
        current.path = chosen.toStdString();
        current.title = FileTitle(current.path);
    }
    emit currentRecordingChanged();
    if (current.empty())
        return;
    if (!parts_.dialogs.askYesNo(kDeleteAllQuestion + chosen, box::kYesNo))
        return;
    const std::string title = current.title;
    if (!retriedStatus([&] { return parts_.annotations.DeleteAllMarks(title); }))
        return;
    parts_.dialogs.inform(kAllDeleted + QString::fromStdString(title));
}

void MarkController::listMarks() {
    const ProgramState& state = parts_.state;
    if (state.current.empty()) {
        parts_.dialogs.inform(kNoFileForMarks);
        return;
    }
    emit commentWindowWanted(state.current.title, RecordNumber(state.screenStartRecord), true);
}

}  // namespace virelo
