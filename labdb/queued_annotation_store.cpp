/*
 * Wraps the PostgreSQL store so that marks, recording notes and knobs can still be saved while the
 * server is away. Most steps go through reach, which fails at once during a pause and otherwise
 * sends the waiting changes before running the step. keepOrSend does likewise for notes and knobs,
 * but puts the change into the queue when the server cannot be reached. noteOutcome starts the
 * pause that both obey. What waits has to arrive before newer work, or an old value would
 * overwrite a later one.
 */
#include "labdb/queued_annotation_store.h"

#include <type_traits>
#include <utility>

namespace virelo {
namespace {

const Status& StatusOf(const Status& outcome) {
    return outcome;
}

// Returns a reference into its argument. With a temporary it holds only until the end of the full
// expression, so callers copy it in the same statement.
template <typename T>
const Status& StatusOf(const Result<T>& outcome) {
    return outcome.status();
}

}  // namespace

// Only 1 takes the singular; 0 and 3 both take the plural form.
std::string WaitingChangesText(long waiting) {
    return waiting == 1 ? "1 annotazione in attesa del server: sarà inviata appena risponde"
                        : std::to_string(waiting) +
                              " annotazioni in attesa del server: saranno inviate appena risponde";
}

// Takes over the server store, which must not be null because the methods use it unchecked.
// Nothing is sent here: what the queue already holds goes out with the first step that gets
// through.
QueuedAnnotationStore::QueuedAnnotationStore(std::unique_ptr<PostgresAnnotationStore> server,
                                             std::string queuePath)
    : server_(std::move(server)), queue_(std::move(queuePath)) {}

// The steady clock keeps the pause right when the wall clock is set. After a failure at second 100
// the pause runs to 110: a step at 109 fails at once, one at 110 tries the server again.
bool QueuedAnnotationStore::pausing() const {
    return std::chrono::steady_clock::now() < pauseUntil_;
}

// Only an unreachable server starts a pause; a refusal from one that answers does not. Call it
// right after the step, before another step replaces the server's last failure.
void QueuedAnnotationStore::noteOutcome(const Status& outcome) {
    if (!outcome.ok() && server_->lastFailureWasUnreachable()) {
        pauseUntil_ = std::chrono::steady_clock::now() + kPause;
        lastFailure_ = outcome.message();
    }
}

template <typename Step>
auto QueuedAnnotationStore::reach(Step&& step) -> decltype(step()) {
    if (pausing())
        return Status::Failure(lastFailure_);
    // Sent first, so that a read includes the waiting changes and a write is not undone by an
    // older one arriving later.
    if (queue_.count() > 0) {
        if (Status sent = sendWaitingChanges(); !sent.ok())
            return sent;
    }
    auto outcome = step();
    noteOutcome(StatusOf(outcome));
    return outcome;
}

// Calls the server directly: through reach it would start sending the queue again from within the
// sending.
Status QueuedAnnotationStore::send(const WaitingChange& change) {
    switch (change.kind) {
        case WaitingChange::Kind::Mark:
            return StatusOf(server_->placeMark(change.title, change.record));
        case WaitingChange::Kind::Note:
            return server_->saveRecordingNote(change.title, change.text);
        case WaitingChange::Kind::Knobs:
            return server_->saveKnobSettings(change.title, change.knobs);
    }
    return Status();
}

Status QueuedAnnotationStore::sendWaitingChanges() {
    if (pausing())
        return Status::Failure(lastFailure_);
    Result<std::vector<WaitingChange>> waiting = queue_.all();
    if (!waiting.ok())
        return waiting.status();
    // Stops at the first failure, so the failed change and those behind it stay queued in their
    // order.
    for (const WaitingChange& change : waiting.value()) {
        // Each change is idempotent: one sent again after a crash between
        // the server taking it and the queue forgetting it changes nothing.
        Status sent = send(change);
        noteOutcome(sent);
        if (!sent.ok())
            return sent;
        // Going on after a failed removal could reverse the order: with notes "a" and "b" waiting,
        // "a" would stay behind and later be sent again over "b".
        if (Status removed = queue_.remove(change.number); !removed.ok())
            return removed;
    }
    return Status();
}

// Sends the older changes, then this one. If the server answers but refuses, the caller gets the
// failure and nothing is queued; only an unreachable server or a running pause leads to the queue.
Status QueuedAnnotationStore::keepOrSend(const WaitingChange& change) {
    if (!pausing()) {
        Status sent = queue_.count() > 0 ? sendWaitingChanges() : Status();
        if (sent.ok())
            sent = send(change);
        noteOutcome(sent);
        if (sent.ok() || !server_->lastFailureWasUnreachable())
            return sent;
    }
    return queue_.add(change);
}

Status QueuedAnnotationStore::openAnnotationDb() {
    return reach([&] { return server_->openAnnotationDb(); });
}

Status QueuedAnnotationStore::checkAnnotationDb() {
    // A program starting while the server is away still starts: what it
    // changes waits in the queue.
    Status checked = reach([&] { return server_->checkAnnotationDb(); });
    // reach has just started the pause if the server was out of reach, so pausing tells that case
    // from a failure the user has to see.
    return checked.ok() || pausing() ? Status() : checked;
}

Result<std::vector<MarkRow>> QueuedAnnotationStore::findMark(std::string_view title,
                                                             std::int32_t record) {
    return reach([&] { return server_->findMark(title, record); });
}

Status QueuedAnnotationStore::addMark(std::string_view title, std::int32_t record) {
    return StatusOf(placeMark(title, record));
}

// Tries the server first. A failure without a pause came from a server that answered and is
// returned; otherwise the mark goes into the queue.
Result<bool> QueuedAnnotationStore::placeMark(std::string_view title, std::int32_t record) {
    if (!pausing()) {
        Result<bool> placed = reach([&] { return server_->placeMark(title, record); });
        if (placed.ok() || !pausing())
            return placed;
    }
    WaitingChange change;
    change.kind = WaitingChange::Kind::Mark;
    change.title = title;
    change.record = record;
    if (Status kept = queue_.add(change); !kept.ok())
        return kept;
    // The server has not been asked, so the answer is true whatever it holds.
    return true;
}

Status QueuedAnnotationStore::setMarkNote(std::string_view title, std::int32_t record,
                                          std::string_view text) {
    return reach([&] { return server_->setMarkNote(title, record, text); });
}

Result<std::optional<NoteConflict>> QueuedAnnotationStore::setMarkNoteIfUnchanged(
    std::string_view title, std::int32_t record, const std::optional<std::string>& expected,
    std::string_view text) {
    return reach([&] { return server_->setMarkNoteIfUnchanged(title, record, expected, text); });
}

// Relies on reach sending the queue first: a mark placed during a pause and deleted afterwards
// would otherwise arrive after the deletion and come back.
Status QueuedAnnotationStore::deleteMark(std::string_view title, std::int32_t record) {
    return reach([&] { return server_->deleteMark(title, record); });
}

Status QueuedAnnotationStore::deleteAllMarks(std::string_view title) {
    return reach([&] { return server_->deleteAllMarks(title); });
}

Result<std::vector<MarkListRow>> QueuedAnnotationStore::listMarks(std::string_view title) {
    return reach([&] { return server_->listMarks(title); });
}

Result<std::vector<MarkRow>> QueuedAnnotationStore::previousMark(std::string_view title,
                                                                 std::int32_t record) {
    return reach([&] { return server_->previousMark(title, record); });
}

Result<std::vector<MarkRow>> QueuedAnnotationStore::nextMark(std::string_view title,
                                                             std::int32_t record) {
    return reach([&] { return server_->nextMark(title, record); });
}

Result<std::vector<MarkRow>> QueuedAnnotationStore::marksBetween(std::string_view title,
                                                                 std::int32_t first,
                                                                 std::int32_t last) {
    return reach([&] { return server_->marksBetween(title, first, last); });
}

Status QueuedAnnotationStore::addGap(std::string_view title, const GapRow& gap) {
    return reach([&] { return server_->addGap(title, gap); });
}

Result<std::vector<GapRow>> QueuedAnnotationStore::listGaps(std::string_view title) {
    return reach([&] { return server_->listGaps(title); });
}

Status QueuedAnnotationStore::deleteGaps(std::string_view title) {
    return reach([&] { return server_->deleteGaps(title); });
}

Status QueuedAnnotationStore::replaceEventMarks(std::string_view title,
                                                const std::vector<EventMarkRow>& events) {
    return reach([&] { return server_->replaceEventMarks(title, events); });
}

Result<std::vector<EventMarkRow>> QueuedAnnotationStore::listEventMarks(std::string_view title) {
    return reach([&] { return server_->listEventMarks(title); });
}

Result<std::vector<RecordingInfoRow>> QueuedAnnotationStore::findRecordingInfo(
    std::string_view title) {
    return reach([&] { return server_->findRecordingInfo(title); });
}

// Adding and setting both become a save, because whether the row exists can change while the note
// waits.
Status QueuedAnnotationStore::addRecordingNote(std::string_view title, std::string_view text) {
    return saveRecordingNote(title, text);
}

Status QueuedAnnotationStore::setRecordingNote(std::string_view title, std::string_view text) {
    return saveRecordingNote(title, text);
}

Status QueuedAnnotationStore::addKnobSettings(std::string_view title, const KnobSettings& knobs) {
    return saveKnobSettings(title, knobs);
}

// Also a save, so it makes the row if there is none, unlike the server store's own method.
Status QueuedAnnotationStore::setKnobSettings(std::string_view title, const KnobSettings& knobs) {
    return saveKnobSettings(title, knobs);
}

Status QueuedAnnotationStore::saveRecordingNote(std::string_view title, std::string_view text) {
    WaitingChange change;
    change.kind = WaitingChange::Kind::Note;
    change.title = title;
    change.text = text;
    return keepOrSend(change);
}

Status QueuedAnnotationStore::saveKnobSettings(std::string_view title, const KnobSettings& knobs) {
    WaitingChange change;
    change.kind = WaitingChange::Kind::Knobs;
    change.title = title;
    change.knobs = knobs;
    return keepOrSend(change);
}

Result<std::optional<NoteConflict>> QueuedAnnotationStore::saveRecordingNoteIfUnchanged(
    std::string_view title, const std::optional<std::string>& expected, std::string_view text) {
    if (!pausing()) {
        auto checked =
            reach([&] { return server_->saveRecordingNoteIfUnchanged(title, expected, text); });
        // A conflict counts as ok here, since it is a value and not a failure, and so it reaches
        // the caller instead of being queued.
        if (checked.ok() || !pausing())
            return checked;
    }
    // The pause has normally just begun or is still running, so the save goes straight into the
    // queue, without the expected text.
    if (Status kept = saveRecordingNote(title, text); !kept.ok())
        return kept;
    // The empty optional means no conflict: the comparison could not be made.
    return std::optional<NoteConflict>();
}

Result<std::vector<std::string>> QueuedAnnotationStore::listTitles() {
    return reach([&] { return server_->listTitles(); });
}

}  // namespace virelo
