#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "annotations/annotation_store.h"
#include "common/status.h"

namespace virelo {

// The comment of one mark, as the mark comment window shows, stores, lists
// and deletes it. Every function works on the mark it is given (a recording
// title and a record number), never on whatever screen is current. Texts
// for the window's text box use "\n" line breaks; comments are stored with
// CR LF. What the window shows around a comment (its "n° record=" line, the
// prompt for a mark without comment) is never part of the stored comment.

namespace markcomment {
inline constexpr std::string_view kCaption = "Commento su mark";
inline constexpr std::string_view kNoCommentPrompt =
    "è stato inserito un mark, ma senza nessun commento. Inserire un commento...";
inline constexpr std::string_view kSaveWithoutMark = "Non ci sono note inserite su questo mark";
inline constexpr std::string_view kSaved = "Note salvate";
inline constexpr std::string_view kDeleteQuestion = "Vuoi togliere questo mark";
inline constexpr std::string_view kNoMarksListed =
    "Non sono stati inseriti dei mark su questa registrazione...";
}  // namespace markcomment

// "n° record=10": the line that heads a mark's comment; nothing after "="
// for a row without a record number.
std::string MarkHeaderLine(std::optional<std::int32_t> record);

// What the window says on a screen without a mark: "Non è stato nessun
// inserito mark in questo punto della registrazione - n° Record=10".
std::string NoMarkHereText(std::int32_t record);

// "Il mark sul file:prova.txt N° record=10 non è stato trovato,
// eliminazione non riuscita".
std::string DeleteNotFoundText(std::string_view title, std::int32_t record);

// What the main window's note box `tx_flynote` shows once the mark is
// deleted: "Mark su record n°10 è stato elinimanato".
std::string MarkDeletedNoteText(std::int32_t record);

// The messages of a database step that failed, each told once: what was
// not done, what stays, then the database's own message.
std::string LoadFailedText(std::int32_t record, std::string_view dbMessage);
std::string SaveFailedText(std::int32_t record, std::string_view dbMessage);
std::string DeleteFailedText(std::int32_t record, std::string_view dbMessage);
std::string ListFailedText(std::string_view title, std::string_view dbMessage);

// The question before a typed comment that was not saved is dropped.
std::string UnsavedCommentQuestion(std::int32_t record);

// A stored comment as the text box shows it: "\n" line breaks, and without
// what an earlier version of the window stored along with the comment: its
// "n° record=" lines at the start (one more at each opening and saving),
// the prompt for a mark without comment right after them, and the line
// breaks it added at the end. A comment that does not begin with such a
// line is shown as it is stored.
std::string CommentForDisplay(std::string_view stored);

// Whether a typed comment holds nothing worth storing (only spaces, tabs
// and line breaks).
bool IsBlankComment(std::string_view text);

// What the window shows when it opens for a mark.
struct LoadedComment {
    enum class State {
        NoRecording,  // no recording is current: nothing to show
        NoMark,       // no mark on that record
        NoComment,    // a mark whose comment is empty (null)
        Comment,      // a mark with a comment
    };
    State state = State::NoRecording;
    std::string comment;  // for Comment: as CommentForDisplay gives it
    // The comment as stored (none for NoComment), for a later save to check
    // that no one changed it meanwhile.
    std::optional<std::string> stored;
};
Result<LoadedComment> LoadMarkComment(AnnotationStore& db, std::string_view title,
                                      std::int32_t record);

// "Salva": stores the typed comment on the mark, unless it is blank or the
// mark is not there (no recording current: no mark). The comment is stored with CR LF line breaks.
enum class SaveOutcome { Blank, NoMark, Saved, ChangedByOther };
Result<SaveOutcome> SaveMarkComment(AnnotationStore& db, std::string_view title,
                                    std::int32_t record, std::string_view typed);
// The same, over the comment as it was loaded (`loaded`, none when the mark
// had none): when another user or program changed it since, nothing is
// stored, the outcome is ChangedByOther and `conflict` says who and when.
Result<SaveOutcome> SaveMarkCommentOver(AnnotationStore& db, std::string_view title,
                                        std::int32_t record, std::string_view typed,
                                        const std::optional<std::string>& loaded,
                                        NoteConflict& conflict);
// The question before a comment changed by another is replaced: "Il
// commento di questo mark è stato modificato da un altro utente alle 14:05
// (anna). Sostituirlo con il testo scritto qui?"; without the time and the
// name where the store keeps none.
std::string ChangedByOtherQuestion(const NoteConflict& conflict);
// The typed comment as SaveMarkComment stores it.
std::string StoredComment(std::string_view typed);

// "Elimina" once the user said Yes: deletes the mark, when it is there.
enum class DeleteOutcome { NotFound, Deleted };
Result<DeleteOutcome> DeleteOneMark(AnnotationStore& db, std::string_view title,
                                    std::int32_t record);

// "Lista tutti i mark": each mark of the title that has a comment, in the
// order of ListMarks, as "n° record=10", the comment, and a line break, the
// entries separated by an empty line; kNoMarksListed when none has one.
std::string MarkListText(const std::vector<MarkListRow>& marks);
// The gaps of a recording, one line each: "lacuna prima del campione 120 del
// record 5: mancano 300 campioni (dalle 14:30:20.120 alle 14:30:23.110)".
std::string GapListText(const std::vector<GapRow>& gaps);
// The event marks, apart from the user's: "Mark di evento:" and one line
// each, "n° record=12: evento rapido, canale 1, 35.2 mV, inizio 61.23 s".
std::string EventMarkListText(const std::vector<EventMarkRow>& events);
// The mark list, then its event marks and the recording's gaps, each after
// an empty line.
Result<std::string> ListMarkComments(AnnotationStore& db, std::string_view title);

}  // namespace virelo
