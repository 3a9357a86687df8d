/*
 * Shows the current recording's information and lets the user edit the note stored for it. title_
 * says which recording the text in the box belongs to and can lag behind parts_.current, since
 * followCurrentRecording moves it only after unsaved text is settled. loadNote and save both work
 * on title_, and storedNote_ keeps what was last read or written, so that a save can notice a
 * change made elsewhere. The widgets get LF breaks, while save stores CR LF.
 */
#include "annotations/notes_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "annotations/recording_notes.h"
#include "common/twips.h"
#include "common/vb_colour.h"
#include "common/widget_style.h"
#include "common/window_flags.h"

namespace virelo {
namespace {

constexpr int kWidthTwips = 9255;
constexpr int kLabelHeightTwips = 735;
constexpr int kNoteHeightTwips = 3495;

constexpr uint32_t kLabelBack = 0x00FFFF;  // yellow
constexpr uint32_t kLabelText = 0xC00000;  // dark blue
constexpr uint32_t kNoteBack = 0xC0FFFF;   // light yellow
constexpr uint32_t kNoteText = 0xFF0000;   // blue

const QString kNotesSaved = QStringLiteral("Note salvate");
const QString kNoRecording = QStringLiteral("Per inserire le note devi prima aprire un file");

QPushButton* Button(const QString& caption, const char* name) {
    auto* button = new QPushButton(caption);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

}  // namespace

NotesWindow::NotesWindow(Parts parts, QWidget* owner)
    : QWidget(owner, kFixedWindow), parts_(std::move(parts)) {
    setObjectName(QStringLiteral("frm_note"));
    setWindowTitle(QStringLiteral("Virelo - Note su registrazione"));
    setAttribute(Qt::WA_DeleteOnClose);

    information_ = new QLabel(this);
    information_->setObjectName(QStringLiteral("lb_FileInfo"));
    // Titles and comments are shown as they are, never read as markup.
    information_->setTextFormat(Qt::PlainText);
    information_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    information_->setWordWrap(true);
    QFont bold = information_->font();
    bold.setPointSize(8);
    bold.setBold(true);
    information_->setFont(bold);
    information_->setStyleSheet(
        QStringLiteral("QLabel { background-color: %1; color: %2; border: 1px solid black; }")
            .arg(ColourCss(kLabelBack), ColourCss(kLabelText)));
    information_->setFixedHeight(TwipsToPixels(kLabelHeightTwips));

    note_ = new QPlainTextEdit(this);
    note_->setObjectName(QStringLiteral("tx_note"));
    note_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    note_->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: %1; color: %2; }")
                             .arg(ColourCss(kNoteBack), ColourCss(kNoteText)));
    note_->setFixedHeight(TwipsToPixels(kNoteHeightTwips));

    auto* save = Button(QStringLiteral("Salva"), "cmd_salva_note");
    auto* exit = Button(QStringLiteral("Esci"), "cmdExit");
    connect(save, &QPushButton::clicked, this, &NotesWindow::save);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 3, 4, 3);
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(information_);
    layout->addWidget(note_);
    layout->addLayout(buttons);
    // 9255 twips are 617 px at 96 DPI; less 8 px, 609 remain.
    setFixedWidth(TwipsToPixels(kWidthTwips) - 8);
    // The height hint comes from the filled layout, so this has to follow the addWidget calls.
    setFixedHeight(sizeHint().height());

    title_ = parts_.current.title();
    showInformation();
    loadNote();
    // Connected last, when title_, the label and the box are ready for followCurrentRecording.
    connect(&parts_.current, &CurrentRecording::changed, this,
            &NotesWindow::followCurrentRecording);
}

void NotesWindow::showInformation() {
    information_->setText(QString::fromStdString(WithLfBreaks(parts_.current.infoText())));
}

// Typed text wins over a change made elsewhere; the two are compared only when the user saves.
void NotesWindow::reloadUnlessEdited() {
    if (!note_->document()->isModified())
        loadNote();
}

void NotesWindow::loadNote() {
    note_->clear();
    storedNote_.reset();
    if (!title_.empty()) {
        auto stored = LoadRecordingNote(parts_.annotations, title_);
        if (!stored.ok()) {
            parts_.dialogs.inform(QString::fromStdString(stored.message()), BoxIcon::Exclamation);
        } else if (stored.value()) {
            // Kept exactly as stored, with its own line breaks, because a save is compared with
            // this and not with the text shown.
            storedNote_ = stored.value();
            note_->setPlainText(QString::fromStdString(WithLfBreaks(*stored.value())));
        }
    }
    note_->document()->setModified(false);
}

bool NotesWindow::save() {
    std::string text = note_->toPlainText().toStdString();
    // A blank box counts as settled and stores nothing, so emptying it does not erase a saved
    // note.
    if (IsBlankNote(text))
        return true;
    if (title_.empty()) {
        parts_.dialogs.inform(kNoRecording);
        return false;
    }
    const std::string note = WithCrLfBreaks(text);
    // An ok result that holds a conflict means the stored note is no longer storedNote_. The plain
    // save below is reached only after a yes; on a no the box stays modified.
    auto checked = SaveRecordingNoteOver(parts_.annotations, title_, storedNote_, note);
    Status saved = checked.status();
    if (checked.ok() && checked.value()) {
        if (!parts_.dialogs.askYesNo(
                QString::fromStdString(NoteChangedByOtherQuestion(*checked.value()))))
            return false;
        saved = SaveRecordingNote(parts_.annotations, title_, note);
    }
    if (!saved.ok()) {
        parts_.dialogs.inform(QString::fromStdString(saved.message()), BoxIcon::Exclamation);
        return false;
    }
    // This is the CR LF form that was just stored, so the next save has the right text to compare
    // with.
    storedNote_ = note;
    note_->document()->setModified(false);
    parts_.dialogs.inform(kNotesSaved);
    return true;
}

// False means the user wanted the note saved but it was not stored. Refusing the question returns
// true, and the caller may then drop the text.
bool NotesWindow::settleUnsavedNote() {
    if (!note_->document()->isModified() || IsBlankNote(note_->toPlainText().toStdString()))
        return true;
    QString question = QStringLiteral("La nota su %1 non è stata salvata. Salvarla adesso?")
                           .arg(QString::fromStdString(title_));
    if (!parts_.dialogs.askYesNo(question, BoxIcon::Question))
        return true;
    return save();
}

void NotesWindow::followCurrentRecording() {
    showInformation();
    const CurrentRecording& current = parts_.current;
    // With no recording open, the box keeps its note and title_, so the note can still be saved.
    if (current.empty() || current.title() == title_)
        return;
    // save writes under title_, so the old note must be settled before title_ moves on; otherwise
    // it would be stored with the new recording. If that fails, the box and title_ stay with the
    // old one.
    if (!settleUnsavedNote())
        return;
    title_ = current.title();
    loadNote();
}

void NotesWindow::closeEvent(QCloseEvent* event) {
    if (!settleUnsavedNote()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace virelo
