/*
 * Lets the user read, write, delete and list mark comments, for a mark fixed by title and record
 * for the window's life. The static open brings back a live window for that mark or builds one,
 * and the constructor ends with load and updateButtons. The box's modified flag says whether there
 * is typing to lose, storedComment_ is what a save is compared with, and mode_, listShown_ and
 * loadFailed_ together decide whether saving is allowed. Listing and closing both pass through
 * settleUnsavedComment first.
 */
#include "annotations/mark_comment_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPalette>
#include <QVBoxLayout>
#include <utility>

#include "annotations/mark_comment.h"
#include "annotations/title_comparison.h"
#include "common/twips.h"
#include "common/vb_colour.h"
#include "common/window_flags.h"

namespace virelo {
namespace {

// Outer size of the window, and what a window with a fixed single border
// and a caption takes of it (4 px borders, a 26 px caption at 96 DPI).
constexpr int kOuterWidthTwips = 8250;
constexpr int kOuterHeightTwips = 3465;
// The two side borders take 8 px, or 120 twips at 15 twips per pixel (96 DPI); borders and caption
// take 8 + 26 = 34 px of the height, or 510 twips.
constexpr int kFrameWidthTwips = 120;
constexpr int kFrameHeightTwips = 510;

// Colours are in VB order, blue in the high byte and red in the low one: 0xC0FFFF is red FF, green
// FF, blue C0.
constexpr uint32_t kBoxBack = 0xC0FFFF;  // light yellow
constexpr uint32_t kBoxText = 0xFF0000;  // blue

// The explicit length is needed because a string_view need not end in a zero byte.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QPushButton* Button(std::string_view caption, const char* name) {
    auto* button = new QPushButton(Text(caption));
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// Light yellow under blue text, for the box and the line above it alike.
void Colour(QWidget& widget) {
    QPalette palette = widget.palette();
    const QColor back = FromVbColour(kBoxBack);
    const QColor text = FromVbColour(kBoxText);
    // A text box paints with Base and Text, a label with Window and WindowText; setting both pairs
    // lets one palette serve either kind of widget.
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window})
        palette.setColor(role, back);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText})
        palette.setColor(role, text);
    QColor placeholder = text;
    placeholder.setAlpha(150);
    palette.setColor(QPalette::PlaceholderText, placeholder);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

}  // namespace

MarkCommentWindow::MarkCommentWindow(Dialogs& dialogs, AnnotationStore& annotations,
                                     std::string title, std::int32_t record, Mode mode,
                                     QWidget* parent)
    : QWidget(parent, kFixedWindow),
      dialogs_(dialogs),
      annotations_(annotations),
      title_(std::move(title)),
      record_(record),
      mode_(mode) {
    setObjectName(QStringLiteral("frm_markCommento"));
    setWindowTitle(Text(markcomment::kCaption));
    // Closing deletes the object, so code that keeps the pointer from open must allow for it going
    // away.
    setAttribute(Qt::WA_DeleteOnClose);

    header_ = new QLabel(this);
    header_->setObjectName(QStringLiteral("lb_markRecord"));
    // Titles are shown as they are, never read as markup.
    header_->setTextFormat(Qt::PlainText);
    header_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    header_->setWordWrap(true);
    header_->setContentsMargins(5, 3, 5, 0);
    header_->setToolTip(QString::fromStdString(title_));
    Colour(*header_);

    box_ = new QPlainTextEdit(this);
    box_->setObjectName(QStringLiteral("tx_markCommento"));
    box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box_->setFrameShape(QFrame::NoFrame);
    Colour(*box_);

    clear_ = Button("Clear", "cmdClear");
    listAll_ = Button("Lista tutti i mark", "cmd_markTutti");
    delete_ = Button("Elimina", "cmd_elimina");
    save_ = Button("Salva", "cmd_salva_note");
    exit_ = Button("Esci", "cmdExit");
    connect(clear_, &QPushButton::clicked, this, &MarkCommentWindow::clear);
    connect(listAll_, &QPushButton::clicked, this, &MarkCommentWindow::listAllMarks);
    connect(delete_, &QPushButton::clicked, this, &MarkCommentWindow::deleteMark);
    connect(save_, &QPushButton::clicked, this, &MarkCommentWindow::save);
    connect(exit_, &QPushButton::clicked, this, &QWidget::close);

    // The line and the box make one light yellow area with a border.
    auto* area = new QFrame(this);
    area->setFrameShape(QFrame::StyledPanel);
    area->setFrameShadow(QFrame::Sunken);
    Colour(*area);
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(1, 1, 1, 1);
    areaLayout->setSpacing(0);
    areaLayout->addWidget(header_);
    areaLayout->addWidget(box_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 3, 4, 3);
    buttons->addWidget(clear_);
    buttons->addWidget(listAll_);
    buttons->addStretch(1);
    buttons->addWidget(delete_);
    buttons->addWidget(save_);
    buttons->addWidget(exit_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(area, 1);
    layout->addLayout(buttons);
    // The client area is 8250 - 120 = 8130 by 3465 - 510 = 2955 twips, which is 542 by 197 px at
    // 96 DPI.
    setFixedSize(
        TwipsToPixels(kOuterWidthTwips - kFrameWidthTwips, kOuterHeightTwips - kFrameHeightTwips));

    // load may set loadFailed_, which updateButtons reads, so it has to run first.
    load();
    updateButtons();
    // Ready for typing as soon as it opens.
    box_->setFocus();
}

MarkCommentWindow* MarkCommentWindow::open(Dialogs& dialogs, AnnotationStore& annotations,
                                           std::string title, std::int32_t record, Mode mode,
                                           QWidget* parent, bool* created) {
    if (created != nullptr)
        *created = false;
    if (parent != nullptr) {
        const auto windows = parent->findChildren<MarkCommentWindow*>(Qt::FindDirectChildrenOnly);
        for (MarkCommentWindow* window : windows) {
            // A closed window stays a child until its deferred deletion runs; closed_ keeps it
            // from being handed out again.
            if (window->closed_ || window->record_ != record ||
                CompareTitles(window->title_, title) != 0)
                continue;
            window->setMode(mode);
            // show alone would leave a minimized window minimized; only that bit is cleared, so
            // other states are kept.
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            window->show();
            window->raise();
            window->activateWindow();
            return window;
        }
    }
    auto* window =
        new MarkCommentWindow(dialogs, annotations, std::move(title), record, mode, parent);
    if (created != nullptr)
        *created = true;
    window->show();
    return window;
}

void MarkCommentWindow::setMode(Mode mode) {
    mode_ = mode;
    updateButtons();
}

void MarkCommentWindow::updateButtons() {
    const bool afterClick = mode_ == Mode::AfterClick;
    delete_->setEnabled(afterClick);
    // Salva needs all three: the AfterClick mode, no list in the box and no failed load. save and
    // settleUnsavedComment test the button's state, so the rule is kept in this one place.
    save_->setEnabled(afterClick && !listShown_ && !loadFailed_);
}

void MarkCommentWindow::showHeader(const std::string& text) {
    header_->setText(QString::fromStdString(text));
    header_->setVisible(!text.empty());
}

void MarkCommentWindow::reloadUnlessEdited() {
    // A closed window may still get this call before it is deleted; it must not read the store or
    // show a message then.
    if (closed_ || listShown_ || box_->document()->isModified())
        return;
    load();
}

void MarkCommentWindow::load() {
    box_->clear();
    box_->setPlaceholderText({});
    auto loaded = LoadMarkComment(annotations_, title_, record_);
    storedComment_.reset();
    if (loaded.ok())
        storedComment_ = loaded.value().stored;
    if (!loaded.ok()) {
        loadFailed_ = true;
        showHeader(MarkHeaderLine(record_));
        tell(LoadFailedText(record_, loaded.message()), BoxIcon::Exclamation);
        return;
    }
    switch (loaded.value().state) {
        case LoadedComment::State::NoRecording:
            showHeader({});
            break;
        case LoadedComment::State::NoMark:
            showHeader(NoMarkHereText(record_));
            break;
        case LoadedComment::State::NoComment:
            showHeader(MarkHeaderLine(record_));
            box_->setPlaceholderText(Text(markcomment::kNoCommentPrompt));
            break;
        case LoadedComment::State::Comment:
            showHeader(MarkHeaderLine(record_));
            box_->setPlainText(QString::fromStdString(loaded.value().comment));
            break;
    }
    // Loaded text is not typing: reloadUnlessEdited and settleUnsavedComment both go by this flag.
    box_->document()->setModified(false);
}

bool MarkCommentWindow::save() {
    // Disabled: the box holds the list of all marks, or a text that would
    // replace a comment the window could not read.
    if (!save_->isEnabled())
        return false;
    const std::string typed = box_->toPlainText().toStdString();
    NoteConflict conflict;
    // The first try compares with storedComment_ and reports a change made by another instead of
    // writing over it. If the comment was read as "A" and is now "B", the user is asked, and only
    // a yes leads to the second call, which takes no expected text.
    auto outcome =
        SaveMarkCommentOver(annotations_, title_, record_, typed, storedComment_, conflict);
    if (outcome.ok() && outcome.value() == SaveOutcome::ChangedByOther) {
        if (!dialogs_.askYesNo(Text(ChangedByOtherQuestion(conflict))))
            return false;
        outcome = SaveMarkComment(annotations_, title_, record_, typed);
    }
    if (!outcome.ok()) {
        tell(SaveFailedText(record_, outcome.message()), BoxIcon::Exclamation);
        return false;
    }
    switch (outcome.value()) {
        case SaveOutcome::Blank:
            return true;
        case SaveOutcome::NoMark:
            tell(std::string(markcomment::kSaveWithoutMark));
            return false;
        case SaveOutcome::Saved:
        case SaveOutcome::ChangedByOther:
            break;
    }
    // Keep the stored form, not the typed one; otherwise the next save could differ from the store
    // by its line breaks alone and report a false conflict.
    storedComment_ = StoredComment(typed);
    box_->document()->setModified(false);
    box_->setPlaceholderText({});
    showHeader(MarkHeaderLine(record_));
    emit commentSaved(record_, QString::fromStdString(StoredComment(typed)));
    tell(std::string(markcomment::kSaved));
    return true;
}

void MarkCommentWindow::deleteMark() {
    if (!dialogs_.askYesNo(Text(markcomment::kDeleteQuestion)))
        return;
    auto outcome = DeleteOneMark(annotations_, title_, record_);
    if (!outcome.ok()) {
        tell(DeleteFailedText(record_, outcome.message()), BoxIcon::Exclamation);
        return;
    }
    // Nothing was removed here, so no markDeleted goes out and the box keeps its edited state.
    if (outcome.value() == DeleteOutcome::NotFound) {
        tell(DeleteNotFoundText(title_, record_));
        return;
    }
    // The box keeps its text; with the mark gone it has nowhere to go, so
    // closing does not offer to save it.
    box_->document()->setModified(false);
    box_->setPlaceholderText({});
    showHeader(NoMarkHereText(record_));
    emit markDeleted(record_, QString::fromStdString(MarkDeletedNoteText(record_)));
}

void MarkCommentWindow::listAllMarks() {
    // The list is about to replace the box's text; a wanted save that failed stops here with the
    // text intact.
    if (!settleUnsavedComment())
        return;
    // Never set back to false: from here on Salva stays disabled and reloads are skipped until the
    // window is closed.
    listShown_ = true;
    updateButtons();
    // The list is of every mark: the line of one mark does not head it.
    showHeader({});
    box_->clear();
    box_->setPlaceholderText({});
    auto list = ListMarkComments(annotations_, title_);
    if (!list.ok()) {
        tell(ListFailedText(title_, list.message()), BoxIcon::Exclamation);
        return;
    }
    box_->setPlainText(QString::fromStdString(list.value()));
    box_->document()->setModified(false);
}

void MarkCommentWindow::clear() {
    // Only the box is emptied. A blank box is not stored, so Clear followed by Salva leaves the
    // saved comment as it was.
    box_->clear();
}

bool MarkCommentWindow::settleUnsavedComment() {
    // True means the caller may discard the text: saving is disabled, nothing was edited, the box
    // is blank, or the user said no. After a yes, the result of save decides.
    if (!save_->isEnabled() || !box_->document()->isModified() ||
        IsBlankComment(box_->toPlainText().toStdString()))
        return true;
    if (!dialogs_.askYesNo(QString::fromStdString(UnsavedCommentQuestion(record_)),
                           BoxIcon::Question))
        return true;
    return save();
}

void MarkCommentWindow::closeEvent(QCloseEvent* event) {
    if (!settleUnsavedComment()) {
        event->ignore();
        return;
    }
    closed_ = true;
    QWidget::closeEvent(event);
}

void MarkCommentWindow::tell(const std::string& text, BoxIcon icon) {
    dialogs_.inform(QString::fromStdString(text), icon);
}

}  // namespace virelo
