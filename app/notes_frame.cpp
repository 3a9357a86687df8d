/*
 * Builds two buttons and a check box in a two-row grid and passes their clicks on as the frame's
 * own signals, so a listener needs only the frame and not its widgets.
 */
#include "app/notes_frame.h"

#include <QGridLayout>

#include "common/widget_style.h"

namespace virelo {

NotesFrame::NotesFrame() : QGroupBox(QString()) {
    auto* layout = Tight(new QGridLayout(this));
    notes_ = MakeButton(QStringLiteral("Note"), "cmd_note", 50);
    listMarks_ = MakeButton(QStringLiteral("Lista mark"), "cmd_listaMark", 70);
    showNote_ = Named(new QCheckBox, "show_note");
    showNote_->setChecked(true);
    showNote_->setToolTip(
        QStringLiteral("attiva/disattiva la visualizzazione delle note inserite sui mark "));
    layout->addWidget(notes_, 0, 0);
    layout->addWidget(showNote_, 0, 1);
    layout->addWidget(listMarks_, 1, 0, 1, 2);
    connect(notes_, &QPushButton::clicked, this, &NotesFrame::notesClicked);
    connect(listMarks_, &QPushButton::clicked, this, &NotesFrame::listMarksClicked);
    // clicked, unlike toggled, is not sent by setChecked, so a state set from code emits no
    // showNoteClicked.
    connect(showNote_, &QCheckBox::clicked, this, &NotesFrame::showNoteClicked);
}

}  // namespace virelo
