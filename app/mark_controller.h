#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "annotations/annotation_db.h"
#include "common/dialogs.h"
#include "common/program_state.h"

namespace virelo {

// Marks on a recording, from the main window: a click on the traces marks
// the screen in view (and flags the block being recorded), "< Mark" and
// " Mark >" jump from mark to mark, the note of each screen's mark shows
// while a recording plays, "Elimina tutti i mark" deletes a recording's
// marks, "Lista mark" opens the comment window. A mark belongs to the
// current recording's title and to the record that begins its screen.
class MarkController : public QObject {
    Q_OBJECT
  public:
    struct Parts {
        ProgramState& state;
        Dialogs& dialogs;
        AnnotationDb& annotations;
    };
    explicit MarkController(Parts parts, QObject* parent = nullptr);

    // A live session runs, or has ended; while it runs without recording,
    // the screen in view belongs to no recording yet.
    void setLiveSession(bool running) { liveSession_ = running; }

    // A click on the trace area; markingOn is the check box "mark".
    void traceClicked(bool markingOn);
    // "< Mark" and " Mark >".
    void jumpToPreviousMark();
    void jumpToNextMark();
    // After each record a playback reads: the note of the screen's mark,
    // once per screen, when the notes are shown. recordTime is the record's
    // time of day as the window shows it.
    void recordRead(bool showNotes, const QString& recordTime);
    // The user clicked `show_note`; checked is its new state.
    void showNoteClicked(bool checked);
    // "Elimina tutti i mark".
    void deleteAllMarks();
    // "Lista mark".
    void listMarks();
    // A playback starts, or a comment was saved: the note of the screen in
    // view is looked up again.
    void playbackStarted() { lastLookedUp_.reset(); }

  signals:
    // The red line at the middle of the trace area, until the screen clears.
    void markLineWanted();
    // Paused changed (the Pause button shows it).
    void pauseChanged();
    // The running playback starts a new screen at this record.
    void jumpWanted(int64_t record);
    // The text of the mark note box `tx_flynote`.
    void markNoteShown(const QString& text);
    // `show_note` and the note box are switched on or off.
    void markNotesShown(bool shown);
    // The comment window for the mark of record in title: after a click
    // (its buttons enabled) or for viewing ("Lista mark").
    void commentWindowWanted(const std::string& title, int32_t record, bool listing);
    // "Elimina tutti i mark" changed the current recording.
    void currentRecordingChanged();

  private:
    // Runs a database step; a failure opens the connection again and tries
    // once more (as every handler of the marks does). Nothing when it fails
    // again: the user has been told, once.
    template <typename Step>
    auto retried(Step&& step) -> std::optional<typename decltype(step())::value_type>;
    bool retriedStatus(const std::function<Status()>& step);
    void tell(const Status& failure);
    void pauseForComment(int32_t record);
    void jump(bool forward);

    Parts parts_;
    bool liveSession_ = false;
    // The screen whose note was looked up last (recording title and record).
    std::optional<std::pair<std::string, int64_t>> lastLookedUp_;
};

// The text of the mark note box for a mark's note: "n° Record 10 alle
// 14:30:15" and, on the next line, the note.
QString MarkNoteText(int32_t record, const QString& recordTime, const std::string& note);

}  // namespace virelo
