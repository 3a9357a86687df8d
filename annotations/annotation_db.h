#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "annotations/annotation_rows.h"
#include "annotations/annotation_schema.h"
#include "annotations/db_result.h"
#include "annotations/file_identity.h"
#include "annotations/sqlite_connection.h"

namespace virelo {

// The annotation database "virelo.db" in one folder (the program's folder in
// the program, a temporary one in tests): marks, mark comments, recording
// notes and knob settings, keyed by the recording's file title. One object
// holds the program's one connection; the main window owns it.
//
// Every operation opens the connection first when it is not open (released,
// never opened, or its file deleted or replaced since), as OpenAnnotationDb
// does, so a deleted file comes back with both tables. Nothing is thrown:
// a failure comes back as a message for the user, and no existing file is
// ever recreated, truncated or overwritten because it failed to open. A
// failed open or check leaves no connection; the next operation tries again.
// Titles compare as CompareTitles does (case-insensitive for every letter);
// every title and text is a bound parameter.
class AnnotationDb {
  public:
    static constexpr const char* kFileName = "virelo.db";
    // How long a statement waits while another program holds the file.
    static constexpr std::chrono::milliseconds kDefaultBusyTimeout{5000};

    explicit AnnotationDb(std::string folder,
                          std::chrono::milliseconds busyTimeout = kDefaultBusyTimeout);
    AnnotationDb(const AnnotationDb&) = delete;
    AnnotationDb& operator=(const AnnotationDb&) = delete;

    const std::string& Folder() const { return folder_; }
    const std::string& FilePath() const { return path_; }
    bool IsOpen() const { return connection_.has_value(); }

    // Opens a fresh connection in place of the current one. A missing file
    // (or an empty one) is created with `marker` and `RegInfo`, NomeFile
    // first in both.
    DbStatus OpenAnnotationDb();

    // The start-up check: opens the connection (creating a missing file) and
    // brings the file up to date: a missing `RegInfo` is created with
    // RegNote first, then its missing RegNote and knob columns are added; a
    // missing `marker` is created, or its missing MarkNote added. Data in
    // the file stay as they are. The connection stays open.
    DbStatus CheckAnnotationDb();

    // Add one table to the file (RegInfo with RegNote first).
    DbStatus CreateMarkerTable();
    DbStatus CreateRegInfoTable();

    // Closes the connection (the session's Stop). The next operation opens
    // it again.
    void Release();

    // Marks: rows of `marker`.
    DbResult<std::vector<MarkRow>> FindMark(std::string_view title, std::int32_t record);
    DbStatus AddMark(std::string_view title, std::int32_t record);
    DbStatus SetMarkNote(std::string_view title, std::int32_t record, std::string_view text);
    DbStatus DeleteMark(std::string_view title, std::int32_t record);
    DbStatus DeleteAllMarks(std::string_view title);
    // Every mark of the title, ascending by record number.
    DbResult<std::vector<MarkRow>> ListMarks(std::string_view title);
    // The marks before the record, the nearest first (descending).
    DbResult<std::vector<MarkRow>> PreviousMark(std::string_view title, std::int32_t record);
    // The marks after the record, the nearest first (ascending).
    DbResult<std::vector<MarkRow>> NextMark(std::string_view title, std::int32_t record);

    // Recording notes and knob settings: rows of `RegInfo`.
    DbResult<std::vector<RecordingInfoRow>> FindRecordingInfo(std::string_view title);
    DbStatus AddRecordingNote(std::string_view title, std::string_view text);
    DbStatus SetRecordingNote(std::string_view title, std::string_view text);
    DbStatus AddKnobSettings(std::string_view title, const KnobSettings& knobs);
    DbStatus SetKnobSettings(std::string_view title, const KnobSettings& knobs);

  private:
    // The open connection, opened first (as OpenAnnotationDb) when needed.
    // Throws SqliteError.
    SqliteConnection& Connection();
    // Opens the file into connection_ (creating it in CreateIfMissing mode)
    // with the busy timeout and the title collation, and returns its
    // catalogue; reading it makes a file that is not a database fail here.
    // Throws SqliteError and leaves no connection then.
    TableCatalogue OpenFile(SqliteConnection::Mode mode);
    bool OpenFileIsStillThere() const;
    void OpenAndCreateTablesIfNew();
    void CheckAndUpgrade();
    void AddTable(const char* createStatement);
    void TryCreateMarkerIndex();

    std::string folder_;
    std::string path_;
    std::chrono::milliseconds busyTimeout_;
    std::optional<SqliteConnection> connection_;
    std::optional<FileIdentity> openedFile_;
};

}  // namespace virelo
