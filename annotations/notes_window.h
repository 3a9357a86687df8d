#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>
#include <string>

#include "annotations/annotation_store.h"
#include "common/current_recording.h"
#include "common/dialogs.h"

namespace virelo {

// `frm_note` ("Virelo - Note su registrazione"): the information on the
// current recording above its note, which "Salva" stores. It does not block
// the main window. The label follows the current recording's information
// whenever the owner calls followCurrentRecording. "Esci" and the close box
// close it for good (the owner makes a new one at the next opening); a note
// typed and not saved is offered for saving before the window closes or
// turns to another recording.
class NotesWindow : public QWidget {
    Q_OBJECT
  public:
    struct Parts {
        Dialogs& dialogs;
        AnnotationStore& annotations;
        const CurrentRecording& current;
    };

    // Opens on the current recording: its information and its stored note.
    NotesWindow(Parts parts, QWidget* owner);

    // "Salva": stores the note under the recording's title, unless it is
    // blank; tells the user how it went. False when it could not be stored.
    bool save();

    // The recording whose note the window shows and stores.
    const std::string& title() const { return title_; }

    // The note was changed elsewhere: it is read again, unless the user is
    // writing one here.
    void reloadUnlessEdited();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // The current recording changed, or only its information: the label
    // shows the information; when another recording became current, the
    // window turns to its note.
    void followCurrentRecording();
    void showInformation();
    void loadNote();
    // A note typed and not saved: asks whether to store it. False when the
    // user wanted it stored and that failed (the window keeps it).
    bool settleUnsavedNote();

    Parts parts_;
    std::string title_;
    // The note as stored when last read or saved here (none: there was
    // none), so that a save notices one changed by another meanwhile.
    std::optional<std::string> storedNote_;
    QLabel* information_;
    QPlainTextEdit* note_;
};

}  // namespace virelo
