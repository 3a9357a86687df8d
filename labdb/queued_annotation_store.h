#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "labdb/change_queue.h"
#include "labdb/postgres_annotation_store.h"

namespace virelo {

// The lab's server with a queue on this machine for when it cannot be
// reached: a mark placed, a recording's note or its knobs saved then are
// kept in the queue (a success: nothing is lost) and sent, in order, before
// the next step that reaches the server, or when asked. Other steps fail
// with the server's message meanwhile; a mark's comment is not queued, so
// that a comment someone else saved meanwhile is never overwritten unseen
// (the comment window keeps the typed text). After the server was found out
// of reach, steps do not try it again for kPause, so that a window does not
// wait for the network at every click.
// "3 annotazioni in attesa del server": what a window or a command says
// while changes wait.
std::string WaitingChangesText(long waiting);

class QueuedAnnotationStore : public AnnotationStore {
  public:
    static constexpr std::chrono::seconds kPause{10};

    QueuedAnnotationStore(std::unique_ptr<PostgresAnnotationStore> server, std::string queuePath);

    std::string location() const override { return server_->location(); }
    bool isPresent() const override { return true; }

    Status openAnnotationDb() override;
    Status checkAnnotationDb() override;
    void release() override { server_->release(); }

    Result<std::vector<MarkRow>> findMark(std::string_view title, std::int32_t record) override;
    Status addMark(std::string_view title, std::int32_t record) override;
    Result<bool> placeMark(std::string_view title, std::int32_t record) override;
    Status setMarkNote(std::string_view title, std::int32_t record, std::string_view text) override;
    Result<std::optional<NoteConflict>> setMarkNoteIfUnchanged(
        std::string_view title, std::int32_t record, const std::optional<std::string>& expected,
        std::string_view text) override;
    Status deleteMark(std::string_view title, std::int32_t record) override;
    Status deleteAllMarks(std::string_view title) override;
    Result<std::vector<MarkListRow>> listMarks(std::string_view title) override;
    Result<std::vector<MarkRow>> previousMark(std::string_view title, std::int32_t record) override;
    Result<std::vector<MarkRow>> nextMark(std::string_view title, std::int32_t record) override;
    Result<std::vector<MarkRow>> marksBetween(std::string_view title, std::int32_t first,
                                              std::int32_t last) override;

    Status addGap(std::string_view title, const GapRow& gap) override;
    Result<std::vector<GapRow>> listGaps(std::string_view title) override;
    Status deleteGaps(std::string_view title) override;
    Status replaceEventMarks(std::string_view title,
                             const std::vector<EventMarkRow>& events) override;
    Result<std::vector<EventMarkRow>> listEventMarks(std::string_view title) override;

    Result<std::vector<RecordingInfoRow>> findRecordingInfo(std::string_view title) override;
    Status addRecordingNote(std::string_view title, std::string_view text) override;
    Status setRecordingNote(std::string_view title, std::string_view text) override;
    Status addKnobSettings(std::string_view title, const KnobSettings& knobs) override;
    Status setKnobSettings(std::string_view title, const KnobSettings& knobs) override;
    Status saveRecordingNote(std::string_view title, std::string_view text) override;
    Status saveKnobSettings(std::string_view title, const KnobSettings& knobs) override;

    // Checked on the server when it answers; kept in the queue as a plain
    // save when it does not (the queue cannot ask the user).
    Result<std::optional<NoteConflict>> saveRecordingNoteIfUnchanged(
        std::string_view title, const std::optional<std::string>& expected,
        std::string_view text) override;

    Result<std::vector<std::string>> listTitles() override;

    long waitingChanges() const override { return queue_.count(); }
    // Not during the pause: a window asks every second.
    Status sendWaitingChanges() override;

  private:
    // Runs a step on the server (what waits is sent first); fails at once
    // during the pause.
    template <typename Step>
    auto reach(Step&& step) -> decltype(step());
    // A change that may wait: kept in the queue when the server is out of
    // reach.
    Status keepOrSend(const WaitingChange& change);
    Status send(const WaitingChange& change);
    bool pausing() const;
    void noteOutcome(const Status& outcome);

    std::unique_ptr<PostgresAnnotationStore> server_;
    ChangeQueue queue_;
    std::chrono::steady_clock::time_point pauseUntil_{};
    std::string lastFailure_;
};

}  // namespace virelo
