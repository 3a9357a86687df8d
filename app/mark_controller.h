#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "annotations/mark_book.h"
#include "common/current_recording.h"
#include "common/dialogs.h"
#include "common/run_state.h"
#include "traces/screen_pager.h"

namespace virelo {

// The window's side of the marks: a click on the traces marks the screen in
// view (and asks for the block being recorded to be flagged), "< Mark" and
// " Mark >" jump from mark to mark, the note of each screen's mark shows
// while a recording plays, "Elimina tutti i mark" deletes the marks of a
// recording the user picks, "Lista mark" opens the comment window. A mark
// belongs to the current recording's title and to the record that begins
// its screen; the mark book stores and finds it. What is decided here is
// what the window does: ask, pause, open the comment window, tell a failure.
class MarkController : public QObject {
    Q_OBJECT
  public:
    struct Parts {
        RunState& run;
        const CurrentRecording& current;
        Dialogs& dialogs;
        MarkBook& book;
        const ScreenPager& pager;  // the screen in view
    };
    explicit MarkController(Parts parts, QObject* parent = nullptr);

    // A click on the trace area; markingOn is the check box "mark".
    void traceClicked(bool markingOn);
    // "< Mark" and " Mark >".
    void jumpToPreviousMark();
    void jumpToNextMark();
    // After each record a playback reads (nextRecord follows it): when the
    // notes are shown, the notes of every mark that lies on the screen being
    // drawn, whatever record the screen begins with: the marks of the
    // records read so far for it, and of the record before its first (a
    // mark set while the screen was recorded is stored there). recordTime is
    // the record's time of day as the window shows it.
    void recordRead(bool showNotes, int64_t nextRecord, const QString& recordTime);
    // The user clicked `show_note`; checked is its new state.
    void showNoteClicked(bool checked);
    // "Elimina tutti i mark": the recording is picked for this only; the
    // current recording stays as it is.
    void deleteAllMarks();
    // "Lista mark".
    void listMarks();
    // A playback starts, or a comment was saved: the notes of the screen in
    // view are looked up again.
    void forgetShownNote() { screenNotes_.reset(); }

  signals:
    // The next record written carries the mark flag (the recorder's, or the
    // next recording's first when none is being written).
    void blockFlagWanted();
    // The red line at the middle of the trace area, until the screen clears.
    void markLineWanted();
    // The running playback starts a new screen at this record.
    void jumpWanted(int64_t record);
    // The text of the mark note box `tx_flynote`.
    void markNoteShown(const QString& text);
    // `show_note` and the note box are switched on or off.
    void markNotesShown(bool shown);
    // The comment window for the mark of record in title: after a click
    // (its buttons enabled) or for viewing ("Lista mark").
    void commentWindowWanted(const std::string& title, int32_t record, bool listing);

  private:
    void tell(const Status& failure);
    void pauseForComment(int32_t record);
    void jump(bool forward);
    int32_t screenRecord() const;
    // The record the mark of the screen in view is (or would be) stored at.
    Result<int32_t> markRecord();

    Parts parts_;
    // The notes shown for the screen in view, and how far they were looked
    // up.
    struct ScreenNotes {
        std::string title;
        int64_t screen = 0;
        int64_t lookedUpTo = 0;
        QString text;
    };
    std::optional<ScreenNotes> screenNotes_;
};

// The text of the mark note box for a mark's note: "n° Record 10 alle
// 14:30:15" and, on the next line, the note.
QString MarkNoteText(int32_t record, const QString& recordTime, const std::string& note);

}  // namespace virelo
