#pragma once

#include <memory>
#include <optional>
#include <string>

#include "annotations/annotation_store.h"
#include "labdb/change_announcer.h"
#include "labdb/pg_connection.h"

namespace virelo {

// The annotations on a PostgreSQL server a lab shares. The tables are made,
// or brought up to date, on first use (by the database's owner role when the
// user is one of its members, so that every member may write them). Titles
// are kept with their folded form (FoldedTitle), on which a mark is unique
// per record: two users placing the same mark at once make one row. Every
// change is announced on channel kChangeChannel with the folded title, so
// that open windows of the recording elsewhere can show it, once the change
// is stored, by a ChangeAnnouncer: the writer does not wait for it. A title that is not
// UTF-8 cannot be stored here and is refused with a message.
class PostgresAnnotationStore : public AnnotationStore {
  public:
    static constexpr const char* kChangeChannel = "virelo_annotazioni";
    static constexpr int kConnectTimeoutSeconds = 5;

    PostgresAnnotationStore(std::string connection, std::string sslMode);
    // Sends the announcements still waiting.
    ~PostgresAnnotationStore() override;

    std::string location() const override { return description_; }
    bool isPresent() const override { return true; }

    Status openAnnotationDb() override;
    Status checkAnnotationDb() override;
    void release() override;

    Result<std::vector<MarkRow>> findMark(std::string_view title, std::int32_t record) override;
    Status addMark(std::string_view title, std::int32_t record) override;
    // One step on the server, whoever places the same mark at once.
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

    // One step each: the row is added, or set where it is.
    Status saveRecordingNote(std::string_view title, std::string_view text) override;
    Status saveKnobSettings(std::string_view title, const KnobSettings& knobs) override;

    Result<std::optional<NoteConflict>> saveRecordingNoteIfUnchanged(
        std::string_view title, const std::optional<std::string>& expected,
        std::string_view text) override;

    Result<std::vector<std::string>> listTitles() override;

    // Whether the last failure was the server out of reach (so that a change
    // may wait in a queue), rather than a refusal.
    bool lastFailureWasUnreachable() const { return lastUnreachable_; }

  private:
    PgConnection& connection();
    template <typename Body>
    auto guarded(Body&& body);
    // Tells listeners that the annotations of the title changed; a failure
    // leaves the change stored and unannounced.
    void announce(const std::string& key);
    std::vector<MarkRow> markRows(const std::string& condition, std::string_view title,
                                  std::vector<PgConnection::Parameter> more);

    std::string connection_;
    std::string sslMode_;
    std::string description_;
    std::optional<PgConnection> open_;
    std::unique_ptr<ChangeAnnouncer> announcer_;  // made with the first change
    bool schemaReady_ = false;
    bool lastUnreachable_ = false;
};

}  // namespace virelo
