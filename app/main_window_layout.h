#pragma once

#include <QAction>
#include <QMainWindow>
#include <QPlainTextEdit>

#include "app/channel_frame.h"
#include "app/notes_frame.h"
#include "app/peaks_frame.h"
#include "app/playback_frame.h"
#include "app/record_frame.h"
#include "app/status_frames.h"
#include "app/timing_controls.h"
#include "traces/trace_frame.h"

namespace virelo {

// The frames of the main window, each a small widget that owns its
// controls.
struct MainWindowFrames {
    TraceFrame* trace = nullptr;
    ChannelFrame* channels12 = nullptr;
    ChannelFrame* channels34 = nullptr;
    RecordNumberFrame* recordNumber = nullptr;
    TimesFrame* times = nullptr;
    ElapsedFrame* elapsed = nullptr;
    NotesFrame* notes = nullptr;
    PlaybackFrame* playback = nullptr;
    RecordFrame* record = nullptr;
    PeaksFrame* peaks = nullptr;
    QPlainTextEdit* markNote = nullptr;  // tx_flynote
};

// The menu items (each carries its Part name as object name).
struct MainWindowMenus {
    QAction* resetStartValues = nullptr;
    QAction* checkForUpdates = nullptr;
    QAction* downloadPage = nullptr;
    QAction* bandGraph = nullptr;
    QAction* knobSettings = nullptr;
    QAction* listing = nullptr;
    QAction* deleteAllMarks = nullptr;
    QAction* exportNotes = nullptr;
    QAction* exportEdf = nullptr;
    QAction* exportCsv = nullptr;
    QAction* italianCsv = nullptr;  // checkable: CSV with ";" and ","
    QAction* convertToWav = nullptr;
    // Checkable, one at a time: a recording in one file, or split every
    // hour, six hours or day.
    QAction* splitNone = nullptr;
    QAction* splitHour = nullptr;
    QAction* splitSixHours = nullptr;
    QAction* splitDay = nullptr;
    QAction* recorderName = nullptr;
    QAction* overview = nullptr;
    QAction* events = nullptr;
    QAction* rippleColour = nullptr;
    QAction* tideColour = nullptr;
    QAction* wavAnalyser = nullptr;
    QAction* about = nullptr;
    QAction* quit = nullptr;
};

// Lays the frames out, top to bottom: the trace panel, the scroll bar, then
// two rows of frames with "Picchi increspature" at the right of both.
MainWindowFrames BuildMainWindowFrames(QMainWindow& window, TimingControls& timing);
MainWindowMenus BuildMenus(QMainWindow& window);

}  // namespace virelo
