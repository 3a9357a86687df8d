#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

#include "annotations/annotation_store.h"
#include "annotations/knob_window.h"
#include "annotations/notes_window.h"
#include "common/current_recording.h"
#include "common/dialogs.h"
#include "common/run_state.h"

namespace virelo {

struct NotesExportSource;

// The notes of a recording, their export and the knob settings, as the main
// window offers them: the button "Note", the menu items "Esporta note e
// mark" and "Imposta Regolazioni", the knob window that the recorder opens
// and that playback fills. It owns the notes window and the knob window
// (children of the main window, made when first wanted), which follow the
// current recording themselves.
class NotesActions : public QObject {
    Q_OBJECT
  public:
    struct Parts {
        RunState& run;  // the export ends what runs
        CurrentRecording& current;
        Dialogs& dialogs;
        AnnotationStore& annotations;
        QWidget* mainWindow;  // owner of the two windows; the knob window sits under it
        QWidget* bandGraph;   // `frm_graph`, may be null: the knob window sits right of it
    };

    explicit NotesActions(Parts parts, QObject* parent = nullptr);
    // The two windows go with it.
    ~NotesActions() override;

    // "Note" (`cmd_note`): opens the notes window on the current recording,
    // or brings it to the front when it is open; tells the user when no
    // recording is current.
    void openNotes();

    // Another user changed the annotations of the recording of this title:
    // an open notes window on it shows its note anew (unless one is being
    // written there).
    void annotationsChangedElsewhere(const std::string& foldedTitle);

    // "Esporta note e mark" (`enote`): asks for a recording and the export
    // file, asks before ending what runs (a recording, a reading, a
    // playback), ends it and writes the recording's note and marks into the
    // file. The recording becomes (and stays) the current recording. A
    // cancelled dialog or question leaves everything as it was.
    void exportNotesAndMarks();

    // "Imposta Regolazioni" (`iReg`), and the recorder when a named
    // recording has started: shows the knob window as it was left.
    void showKnobWindow();
    // The band graph came up: a knob window on screen moves beside it.
    void placeKnobWindowIfShown();

    // Playback found the recording's stored knob positions (0 where none is
    // stored): they go on the knobs; the window comes up when the recording
    // has a row of its own.
    void applyPlaybackKnobs(const std::array<int, 4>& knobs, bool stored);

  private:
    QString runningWork() const;
    KnobWindow& knobWindow();
    bool adoptRecording(const QString& path);
    void adopt(const NotesExportSource& source);
    void warn(const std::string& message);

    Parts parts_;
    QPointer<NotesWindow> notes_;
    QPointer<KnobWindow> knobs_;
};

}  // namespace virelo
