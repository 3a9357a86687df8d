#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

namespace virelo {

// The frame without caption: "Note", "Lista mark" and the small check box
// `show_note` that switches the display of mark notes.
class NotesFrame : public QGroupBox {
    Q_OBJECT
  public:
    NotesFrame();
    QCheckBox& showNoteBox() { return *showNote_; }
    bool showNotes() const { return showNote_->isChecked(); }

  signals:
    void notesClicked();
    void listMarksClicked();
    // The user clicked `show_note`; checked is its new state.
    void showNoteClicked(bool checked);

  private:
    QPushButton* notes_;
    QPushButton* listMarks_;
    QCheckBox* showNote_;
};

}  // namespace virelo
