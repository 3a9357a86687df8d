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
struct Form1Frames {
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

// The menu items, under the names the program's texts use.
struct Form1Menus {
    QAction* iDefault = nullptr;
    QAction* iupgrade = nullptr;
    QAction* iupgrademanuale = nullptr;
    QAction* iAdvanced = nullptr;
    QAction* iReg = nullptr;
    QAction* iReadRecord = nullptr;
    QAction* idelMark = nullptr;
    QAction* enote = nullptr;
    QAction* iExportEdf = nullptr;
    QAction* iExportCsv = nullptr;
    QAction* iWAV = nullptr;
    QAction* iColIncresp = nullptr;
    QAction* iColMarea = nullptr;
    QAction* iWAVAanlizer = nullptr;
    QAction* iInfo = nullptr;
    QAction* iFine = nullptr;
};

// Lays the frames out, top to bottom: the trace panel, the scroll bar, then
// two rows of frames with "Picchi increspature" at the right of both.
Form1Frames BuildForm1(QMainWindow& window, TimingControls& timing);
Form1Menus BuildMenus(QMainWindow& window);

}  // namespace virelo
