#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "annotations/annotation_rows.h"
#include "common/status.h"

namespace virelo {

// Who last changed a mark's comment, when a save finds it changed since it
// was read: the other user's name and the time ("hh:mm", local), either
// empty where the store does not keep it.
struct NoteConflict {
    std::string changedBy;
    std::string changedAt;

    bool operator==(const NoteConflict&) const = default;
};

// Who changed it and when, as questions say it after "modificato" or
// "modificata": " da un altro utente alle 14:05 (bruno)", or only " da un
// altro utente" where the store keeps neither.
std::string ChangedByWhomText(const NoteConflict& conflict);

// The annotations of the recordings as the windows and the command line use
// them: marks, mark comments, recording notes, knob settings, gaps and event
// marks, keyed by the recording's file title. Two stores hold them: the
// SQLite file "virelo.db" in the program's folder (AnnotationDb, one user)
// and a PostgreSQL database a lab shares. Both behave alike: titles compare
// as CompareTitles does, every title and text is a bound parameter, nothing
// is thrown, and a failure comes back as a message for the user.
//
// Every operation opens the connection first when it is not open.
class AnnotationStore {
  public:
    virtual ~AnnotationStore() = default;

    // Where the annotations are kept, as messages name it: the file's path,
    // or the server and the database (never a password).
    virtual std::string location() const = 0;
    // Whether anything can be stored there yet: a reading command does not
    // make a missing file.
    virtual bool isPresent() const = 0;

    // Opens a fresh connection in place of the current one.
    virtual Status openAnnotationDb() = 0;
    // The start-up check: opens the connection, makes the tables or brings
    // them up to date; data stay as they are.
    virtual Status checkAnnotationDb() = 0;
    // Closes the connection (the session's Stop); the next operation opens
    // it again.
    virtual void release() = 0;

    // Marks.
    virtual Result<std::vector<MarkRow>> findMark(std::string_view title, std::int32_t record) = 0;
    // A mark at record; where another user has just placed the same one,
    // there is still one mark.
    virtual Status addMark(std::string_view title, std::int32_t record) = 0;
    // A mark at record unless one is there: true when this call added it.
    virtual Result<bool> placeMark(std::string_view title, std::int32_t record) = 0;
    virtual Status setMarkNote(std::string_view title, std::int32_t record,
                               std::string_view text) = 0;
    // Stores text as the comment of the mark when its stored comment is
    // still `expected` (none: it had none); otherwise leaves it as it is and
    // says who changed it. A mark that is gone is no conflict: nothing is
    // stored.
    virtual Result<std::optional<NoteConflict>> setMarkNoteIfUnchanged(
        std::string_view title, std::int32_t record, const std::optional<std::string>& expected,
        std::string_view text) = 0;
    virtual Status deleteMark(std::string_view title, std::int32_t record) = 0;
    virtual Status deleteAllMarks(std::string_view title) = 0;
    // Every mark of the title, ascending by record number.
    virtual Result<std::vector<MarkListRow>> listMarks(std::string_view title) = 0;
    // The marks before the record, the nearest first.
    virtual Result<std::vector<MarkRow>> previousMark(std::string_view title,
                                                      std::int32_t record) = 0;
    // The marks after the record, the nearest first.
    virtual Result<std::vector<MarkRow>> nextMark(std::string_view title, std::int32_t record) = 0;
    // The marks at records first..last, ascending.
    virtual Result<std::vector<MarkRow>> marksBetween(std::string_view title, std::int32_t first,
                                                      std::int32_t last) = 0;

    // Gaps, in the recording's order.
    virtual Status addGap(std::string_view title, const GapRow& gap) = 0;
    virtual Result<std::vector<GapRow>> listGaps(std::string_view title) = 0;
    virtual Status deleteGaps(std::string_view title) = 0;

    // Event marks, apart from the user's marks: the title's become these.
    virtual Status replaceEventMarks(std::string_view title,
                                     const std::vector<EventMarkRow>& events) = 0;
    // By onset.
    virtual Result<std::vector<EventMarkRow>> listEventMarks(std::string_view title) = 0;

    // Recording notes and knob settings.
    virtual Result<std::vector<RecordingInfoRow>> findRecordingInfo(std::string_view title) = 0;
    virtual Status addRecordingNote(std::string_view title, std::string_view text) = 0;
    virtual Status setRecordingNote(std::string_view title, std::string_view text) = 0;
    virtual Status addKnobSettings(std::string_view title, const KnobSettings& knobs) = 0;
    virtual Status setKnobSettings(std::string_view title, const KnobSettings& knobs) = 0;
    // The note, or the knobs, of the recording whatever was stored before:
    // added, or set in its row (here by a look and then the step).
    virtual Status saveRecordingNote(std::string_view title, std::string_view text);
    virtual Status saveKnobSettings(std::string_view title, const KnobSettings& knobs);
    // The note, when the stored one is still `expected` (none: there was
    // none); otherwise leaves it and says who changed it.
    virtual Result<std::optional<NoteConflict>> saveRecordingNoteIfUnchanged(
        std::string_view title, const std::optional<std::string>& expected,
        std::string_view text) = 0;

    // Every title anything is stored for, each once as first stored.
    virtual Result<std::vector<std::string>> listTitles() = 0;

    // Changes kept on this machine while the store could not be reached,
    // waiting to be sent; none for a store that needs no queue.
    virtual long waitingChanges() const { return 0; }
    // Sends what waits, as far as the store can be reached.
    virtual Status sendWaitingChanges() { return Status(); }
};

}  // namespace virelo
