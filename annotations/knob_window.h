#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "annotations/annotation_store.h"
#include "annotations/knob_dial.h"
#include "common/current_recording.h"
#include "common/dialogs.h"

namespace virelo {

// Where the knob window's frame goes each time it is activated: just under
// the main window's frame, at its left edge, or right of the band graph
// window's frame when that window is visible.
QPoint KnobWindowPosition(const QRect& mainFrame, const std::optional<QRect>& bandGraphFrame);

// `frm_regolazioni` ("Regolazione manopole"): four knobs 0 to 11, the
// yellow G1 and G2 and the red R1 and R2, each with its value in a box at
// its centre, stored for the current recording by "Salva". "Esci" hides the
// window with its values; the close box discards it (the owner makes a new
// one, with its initial values, when it is wanted again).
class KnobWindow : public QWidget {
    Q_OBJECT
  public:
    // Makes the file at path the current recording; false when it cannot
    // be one (the user has been told why).
    using AdoptRecording = std::function<bool(const QString& path)>;

    struct Parts {
        Dialogs& dialogs;
        AnnotationStore& annotations;
        const CurrentRecording& current;
        AdoptRecording adoptRecording;
    };

    enum Knob { G1, G2, R1, R2 };

    // mainWindow is the owner the window sits under; bandGraph (may be
    // null) the band graph window it sits right of when that is visible.
    KnobWindow(Parts parts, QWidget* mainWindow, QWidget* bandGraph);

    KnobSettings knobs() const;
    // Puts the positions on the knobs; the boxes follow.
    void setKnobs(const KnobSettings& knobs);

    KnobDial& dial(Knob knob) { return *dials_[knob]; }
    const QLineEdit& valueBox(Knob knob) const { return *boxes_[knob]; }

    // "Salva": stores the four positions under the current recording's
    // title; with no current recording it first asks for one.
    void save();

    // Puts the window where it belongs (under the main window).
    void place();

  protected:
    bool event(QEvent* event) override;

  private:
    Parts parts_;
    QPointer<QWidget> mainWindow_;
    QPointer<QWidget> bandGraph_;
    std::array<KnobDial*, 4> dials_{};
    std::array<QLineEdit*, 4> boxes_{};
};

}  // namespace virelo
