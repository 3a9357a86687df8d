#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>

#include "annotations/annotation_store.h"
#include "common/dialogs.h"

namespace virelo {

// `frm_markCommento` ("Commento su mark"): the comment of one mark, given
// by its recording title and record number when the window opens. Every
// button works on that mark, whatever screen playback shows meanwhile. The
// mark's "n° record=" line (or, on a record without a mark, the text that
// says so) stands above the comment box, and the prompt for a mark without
// comment is the box's placeholder: neither is part of the comment, so
// "Salva" stores only what the user wrote.
//
// It does not block the main window. "Esci" and the close box close it for
// good (the next opening starts afresh); a comment typed and not saved is
// offered for saving first. A database step that fails is told once, in a
// message that says what was not done; the typed text stays in the box.
class MarkCommentWindow : public QWidget {
    Q_OBJECT
  public:
    enum class Mode {
        AfterClick,  // opened by a click that set or found the mark: every button enabled
        Listing,     // opened by "Lista mark": "Salva" and "Elimina" disabled
    };

    // Loads the mark's comment. An empty title (no recording current)
    // leaves the box empty.
    MarkCommentWindow(Dialogs& dialogs, AnnotationStore& annotations, std::string title,
                      std::int32_t record, Mode mode, QWidget* parent);

    // Shows the window for the mark: the one already open for it under the
    // same parent is brought to the front with its text as it is (the mode
    // asked for applies to its buttons); otherwise a new window opens.
    // Windows of other marks stay as they are. created, when given, tells
    // whether the window is new (so that its signals are connected once).
    static MarkCommentWindow* open(Dialogs& dialogs, AnnotationStore& annotations,
                                   std::string title, std::int32_t record, Mode mode,
                                   QWidget* parent, bool* created = nullptr);

    const std::string& title() const { return title_; }
    std::int32_t record() const { return record_; }
    Mode mode() const { return mode_; }
    // Listing disables "Salva" and "Elimina"; AfterClick enables them again
    // ("Salva" stays disabled while the box holds the list of all marks).
    void setMode(Mode mode);

    // "Salva": stores the box as the mark's comment, unless it is blank.
    // False when it could not be stored.
    bool save();
    // "Elimina": asks, then deletes the mark.
    void deleteMark();
    // "Lista tutti i mark": the comments of every mark of the recording.
    void listAllMarks();
    // "Clear": empties the box.
    void clear();
    // The mark's annotations changed elsewhere: the comment is read again,
    // unless the box holds a text the user is writing or the list.
    void reloadUnlessEdited();

  signals:
    // The mark was deleted; flyNote is what the main window's `tx_flynote`
    // shows then ("Mark su record n°… è stato elinimanato").
    void markDeleted(std::int32_t record, const QString& flyNote);
    // A comment was stored on the mark, as stored (CR LF line breaks).
    void commentSaved(std::int32_t record, const QString& comment);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void load();
    void showHeader(const std::string& text);
    void updateButtons();
    // A typed comment that was not saved: asks whether to store it. False
    // when the user wanted it stored and that failed (the box keeps it).
    bool settleUnsavedComment();
    void tell(const std::string& text, BoxIcon icon = BoxIcon::None);

    Dialogs& dialogs_;
    AnnotationStore& annotations_;
    std::string title_;
    std::int32_t record_;
    Mode mode_;
    bool listShown_ = false;   // the box holds the list of all marks
    bool loadFailed_ = false;  // the stored comment is unknown: it must not be replaced
    bool closed_ = false;
    // The comment as stored when last read or saved here (none: it had
    // none), so that a save notices one changed by another meanwhile.
    std::optional<std::string> storedComment_;

    QLabel* header_;
    QPlainTextEdit* box_;
    QPushButton* clear_;
    QPushButton* listAll_;
    QPushButton* delete_;
    QPushButton* save_;
    QPushButton* exit_;
};

}  // namespace virelo
