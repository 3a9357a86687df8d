#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "annotations/annotation_rows.h"
#include "annotations/annotation_schema.h"
#include "annotations/annotation_store.h"
#include "annotations/file_identity.h"
#include "annotations/sqlite_connection.h"
#include "common/status.h"

namespace virelo {

// The annotation database "virelo.db" in one folder (the program's folder in
// the program, a temporary one in tests): marks, mark comments, recording
// notes and knob settings, keyed by the recording's file title. One object
// holds the program's one connection; the main window owns it.
//
// Every operation opens the connection first when it is not open (released,
// never opened, or its file deleted or replaced since), as openAnnotationDb()
// does, so a deleted file comes back with both tables. Nothing is thrown:
// a failure comes back as a message for the user, and no existing file is
// ever recreated, truncated or overwritten because it failed to open. A
// failed open or check leaves no connection; the next operation tries again.
// Titles compare as CompareTitles does (case-insensitive for every letter);
// every title and text is a bound parameter.
class AnnotationDb : public AnnotationStore {
  public:
    static constexpr const char* kFileName = "virelo.db";
    // How long a statement waits while another program holds the file.
    static constexpr std::chrono::milliseconds kDefaultBusyTimeout{5000};

    explicit AnnotationDb(std::string folder,
                          std::chrono::milliseconds busyTimeout = kDefaultBusyTimeout);
    AnnotationDb(const AnnotationDb&) = delete;
    AnnotationDb& operator=(const AnnotationDb&) = delete;

    const std::string& folder() const { return folder_; }
    const std::string& filePath() const { return path_; }
    bool isOpen() const { return connection_.has_value(); }
    std::string location() const override { return path_; }
    // Whether the file is there.
    bool isPresent() const override;

    // Opens a fresh connection in place of the current one. A missing file
    // (or an empty one) is created with `marker` and `RegInfo`, NomeFile
    // first in both.
    Status openAnnotationDb() override;

    // The start-up check: opens the connection (creating a missing file) and
    // brings the file up to date: a missing `RegInfo` is created with
    // RegNote first, then its missing RegNote and knob columns are added; a
    // missing `marker` is created, or its missing MarkNote added. Data in
    // the file stay as they are. The connection stays open.
    Status checkAnnotationDb() override;

    // Add one table to the file (RegInfo with RegNote first).
    Status createMarkerTable();
    Status createRegInfoTable();

    // Closes the connection (the session's Stop). The next operation opens
    // it again.
    void release() override;

    // Marks: rows of `marker`.
    Result<std::vector<MarkRow>> findMark(std::string_view title, std::int32_t record) override;
    Status addMark(std::string_view title, std::int32_t record) override;
    // Looks, then adds (as two steps: another program on the same file may
    // add the same mark in between).
    Result<bool> placeMark(std::string_view title, std::int32_t record) override;
    Status setMarkNote(std::string_view title, std::int32_t record, std::string_view text) override;
    Result<std::optional<NoteConflict>> setMarkNoteIfUnchanged(
        std::string_view title, std::int32_t record, const std::optional<std::string>& expected,
        std::string_view text) override;
    Status deleteMark(std::string_view title, std::int32_t record) override;
    Status deleteAllMarks(std::string_view title) override;
    // Every mark of the title, ascending by record number; a row without a
    // record number is listed too, its record empty (an empty NumeroRecord
    // first, a text one last).
    Result<std::vector<MarkListRow>> listMarks(std::string_view title) override;
    // The marks before the record, the nearest first (descending).
    Result<std::vector<MarkRow>> previousMark(std::string_view title, std::int32_t record) override;
    // The marks after the record, the nearest first (ascending).
    Result<std::vector<MarkRow>> nextMark(std::string_view title, std::int32_t record) override;
    // The marks at records first..last, ascending.
    Result<std::vector<MarkRow>> marksBetween(std::string_view title, std::int32_t first,
                                              std::int32_t last) override;

    // Gaps: rows of `lacune`, made when the first gap is stored.
    Status addGap(std::string_view title, const GapRow& gap) override;
    // The gaps of the title, in the recording's order; none when the table
    // is not there.
    Result<std::vector<GapRow>> listGaps(std::string_view title) override;
    // A recording of that title starts anew: its earlier gaps go.
    Status deleteGaps(std::string_view title) override;

    // Event marks: rows of `eventi`, made when the first are stored. They
    // are kept apart from the user's marks: replacing or deleting them
    // leaves those as they are.
    // The title's event marks become these (none: every one goes).
    Status replaceEventMarks(std::string_view title,
                             const std::vector<EventMarkRow>& events) override;
    // The title's event marks by onset; none when the table is not there.
    Result<std::vector<EventMarkRow>> listEventMarks(std::string_view title) override;

    // Recording notes and knob settings: rows of `RegInfo`.
    Result<std::vector<RecordingInfoRow>> findRecordingInfo(std::string_view title) override;
    Status addRecordingNote(std::string_view title, std::string_view text) override;
    Status setRecordingNote(std::string_view title, std::string_view text) override;
    Status addKnobSettings(std::string_view title, const KnobSettings& knobs) override;
    Status setKnobSettings(std::string_view title, const KnobSettings& knobs) override;

    Result<std::optional<NoteConflict>> saveRecordingNoteIfUnchanged(
        std::string_view title, const std::optional<std::string>& expected,
        std::string_view text) override;

    Result<std::vector<std::string>> listTitles() override;

  private:
    // The open connection, opened first (as openAnnotationDb()) when needed.
    // Throws SqliteError.
    SqliteConnection& connection();
    // Opens the file into connection_ (creating it in CreateIfMissing mode)
    // with the busy timeout and the title collation, and returns its
    // catalogue; reading it makes a file that is not a database fail here.
    // Throws SqliteError and leaves no connection then.
    TableCatalogue openFile(SqliteConnection::Mode mode);
    bool openFileIsStillThere() const;
    void openAndCreateTablesIfNew();
    void checkAndUpgrade();
    void addTable(const char* createStatement);
    void tryCreateMarkerIndex();
    bool hasGapTable();
    bool hasEventTable();

    std::string folder_;
    std::string path_;
    std::chrono::milliseconds busyTimeout_;
    std::optional<SqliteConnection> connection_;
    std::optional<FileIdentity> openedFile_;
};

}  // namespace virelo
