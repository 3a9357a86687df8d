/*
 * Turns mark comments between their stored form and the form shown in the text box, and loads,
 * saves, deletes and lists them through the annotation store. Loading cleans a comment for display
 * but also keeps the stored text, which a later save can hand back so that the store notices a
 * change made by someone else. Both ways of saving first check that there is something to store
 * and a mark to hold it. The functions share no state, and a failed database call comes back as a
 * status, which the message builders here can put into words.
 */
#include "annotations/mark_comment.h"

#include <algorithm>
#include <cstdio>

#include "annotations/recording_notes.h"

namespace virelo {
namespace {

// "n° record=" with the degree sign in UTF-8.
constexpr std::string_view kHeaderPrefix = "n\xC2\xB0 record=";

std::string Number(std::int32_t value) {
    return std::to_string(value);
}

// A line the window itself wrote above a comment: "n° record=" and a whole
// number, nothing else.
bool IsHeaderLine(std::string_view line) {
    if (!line.starts_with(kHeaderPrefix))
        return false;
    std::string_view number = line.substr(kHeaderPrefix.size());
    if (number.starts_with('-'))
        number.remove_prefix(1);
    // The test for an empty number is needed because all_of is true for an empty range. "n°
    // record=-3" passes, while "n° record=" and "n° record=10 abc" do not.
    return !number.empty() &&
           std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string WithDbMessage(std::string text, std::string_view dbMessage) {
    text += "\n\n";
    text += dbMessage;
    return text;
}

}  // namespace

// Shares its prefix with IsHeaderLine, which recognises such lines in comments already stored.
// Changing the prefix would leave those old lines visible as part of the comment.
std::string MarkHeaderLine(std::optional<std::int32_t> record) {
    std::string line(kHeaderPrefix);
    if (record)
        line += Number(*record);
    return line;
}

std::string NoMarkHereText(std::int32_t record) {
    return "Non è stato nessun inserito mark in questo punto della registrazione - n\xC2\xB0 "
           "Record=" +
           Number(record);
}

std::string DeleteNotFoundText(std::string_view title, std::int32_t record) {
    return "Il mark sul file:" + std::string(title) + " N\xC2\xB0 record=" + Number(record) +
           " non è stato trovato, eliminazione non riuscita";
}

std::string MarkDeletedNoteText(std::int32_t record) {
    return "Mark su record n\xC2\xB0" + Number(record) + " è stato elinimanato";
}

// The text says that "Salva" stays disabled until the window is reopened, so the window that shows
// it has to behave that way.
std::string LoadFailedText(std::int32_t record, std::string_view dbMessage) {
    return WithDbMessage("Il commento del mark " + MarkHeaderLine(record) +
                             " non è stato letto. Perché non venga sostituito senza averlo "
                             "visto, \"Salva\" resta disattivato: chiudere e riaprire la "
                             "finestra per riprovare.",
                         dbMessage);
}

std::string SaveFailedText(std::int32_t record, std::string_view dbMessage) {
    return WithDbMessage("Il commento del mark " + MarkHeaderLine(record) +
                             " non è stato salvato. Il testo resta nella finestra: riprovare con "
                             "\"Salva\".",
                         dbMessage);
}

std::string DeleteFailedText(std::int32_t record, std::string_view dbMessage) {
    return WithDbMessage("Il mark " + MarkHeaderLine(record) + " non è stato eliminato.",
                         dbMessage);
}

std::string ListFailedText(std::string_view title, std::string_view dbMessage) {
    return WithDbMessage("Impossibile elencare i mark di " + std::string(title) + ".", dbMessage);
}

std::string UnsavedCommentQuestion(std::int32_t record) {
    return "Il commento del mark " + MarkHeaderLine(record) +
           " non è stato salvato. Salvarlo adesso?";
}

// Walks over the leading lines until one is neither a header nor a prompt that follows a header,
// then keeps the rest. Two lines "n° record=10" followed by "ciao" and a line break come out as
// "ciao".
std::string CommentForDisplay(std::string_view stored) {
    const std::string text = WithLfBreaks(stored);
    size_t start = 0;
    bool written = false;  // by an earlier version of the window
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + start, end - start);
        if (IsHeaderLine(line)) {
            // The prompt is dropped just when a header came before it; as the first line it counts
            // as the user's own text and ends the walk.
            written = true;
        } else if (!written || line != markcomment::kNoCommentPrompt) {
            break;
        }
        // Without the limit a last line with no break would put start past the end, and substr
        // would throw. "n° record=10" alone is 13 bytes: end is 13, start stays at 13 and the
        // comment is empty.
        start = std::min(end + 1, text.size());
    }
    // Text without a header keeps even its trailing line breaks, since nothing shows that they
    // were added by the window.
    if (!written)
        return text;
    std::string comment = text.substr(start);
    while (comment.ends_with('\n'))
        comment.pop_back();
    return comment;
}

bool IsBlankComment(std::string_view text) {
    return IsBlankNote(text);
}

// An empty title returns the default state NoRecording without asking the database. A failed read
// is returned as an error and not as NoComment, so that an unread comment is not taken for an
// absent one.
Result<LoadedComment> LoadMarkComment(AnnotationStore& db, std::string_view title,
                                      std::int32_t record) {
    LoadedComment loaded;
    if (title.empty())
        return loaded;
    auto rows = db.findMark(title, record);
    if (!rows.ok())
        return rows.status();
    if (rows.value().empty()) {
        loaded.state = LoadedComment::State::NoMark;
    } else if (const auto& note = rows.value().front().note; !note) {
        loaded.state = LoadedComment::State::NoComment;
    } else {
        loaded.state = LoadedComment::State::Comment;
        loaded.comment = CommentForDisplay(*note);
        // Kept exactly as read, because SaveMarkCommentOver has it compared with the database; the
        // cleaned display text could differ and look like a change by someone else.
        loaded.stored = *note;
    }
    return loaded;
}

std::string StoredComment(std::string_view typed) {
    return WithCrLfBreaks(typed);
}

namespace {

// Whether a typed comment has somewhere to go: none (blank, or no mark),
// else the mark is there (Saved stands for "go on").
Result<SaveOutcome> CommentHasAMark(AnnotationStore& db, std::string_view title,
                                    std::int32_t record, std::string_view typed) {
    // Tested first, so blank text gives Blank even when there is no recording or mark, and costs
    // no database call.
    if (IsBlankComment(typed))
        return SaveOutcome::Blank;
    if (title.empty())
        return SaveOutcome::NoMark;
    auto rows = db.findMark(title, record);
    if (!rows.ok())
        return rows.status();
    return rows.value().empty() ? SaveOutcome::NoMark : SaveOutcome::Saved;
}

}  // namespace

// Replaces whatever comment the mark holds now, without comparing; SaveMarkCommentOver is the
// variant that compares.
Result<SaveOutcome> SaveMarkComment(AnnotationStore& db, std::string_view title,
                                    std::int32_t record, std::string_view typed) {
    if (auto place = CommentHasAMark(db, title, record, typed);
        !place.ok() || place.value() != SaveOutcome::Saved)
        return place;
    if (Status stored = db.setMarkNote(title, record, StoredComment(typed)); !stored.ok())
        return stored;
    return SaveOutcome::Saved;
}

// Pass LoadedComment::stored as loaded, not the display text. The conflict argument is written
// just for ChangedByOther, so the caller should not read it after another outcome.
Result<SaveOutcome> SaveMarkCommentOver(AnnotationStore& db, std::string_view title,
                                        std::int32_t record, std::string_view typed,
                                        const std::optional<std::string>& loaded,
                                        NoteConflict& conflict) {
    if (auto place = CommentHasAMark(db, title, record, typed);
        !place.ok() || place.value() != SaveOutcome::Saved)
        return place;
    auto stored = db.setMarkNoteIfUnchanged(title, record, loaded, StoredComment(typed));
    if (!stored.ok())
        return stored.status();
    // The store answers with a conflict when it refused to write; an empty answer means that the
    // comment was stored.
    if (!stored.value())
        return SaveOutcome::Saved;
    conflict = *stored.value();
    return SaveOutcome::ChangedByOther;
}

std::string ChangedByOtherQuestion(const NoteConflict& conflict) {
    return "Il commento di questo mark è stato modificato" + ChangedByWhomText(conflict) +
           ". Sostituirlo con il testo scritto qui?";
}

// Looks the mark up first so that a missing one is reported as NotFound and not as a deletion.
Result<DeleteOutcome> DeleteOneMark(AnnotationStore& db, std::string_view title,
                                    std::int32_t record) {
    if (title.empty())
        return DeleteOutcome::NotFound;
    auto rows = db.findMark(title, record);
    if (!rows.ok())
        return rows.status();
    if (rows.value().empty())
        return DeleteOutcome::NotFound;
    if (Status deleted = db.deleteMark(title, record); !deleted.ok())
        return deleted;
    return DeleteOutcome::Deleted;
}

// Every entry ends with a line break and a further one goes before the next entry, which makes the
// empty line between them. A mark whose note cleans down to nothing still gets its header line.
std::string MarkListText(const std::vector<MarkListRow>& marks) {
    std::string text;
    for (const MarkListRow& mark : marks) {
        if (!mark.note)
            continue;
        if (!text.empty())
            text += '\n';
        text += MarkHeaderLine(mark.record);
        text += '\n';
        text += CommentForDisplay(*mark.note);
        text += '\n';
    }
    if (text.empty())
        text = markcomment::kNoMarksListed;
    return text;
}

namespace {

// "hh:mm:ss.mmm" of an ISO 8601 date and time; the text itself when it is
// not one.
std::string_view TimeOfDay(std::string_view iso) {
    // The result is a view into the argument, so it must be copied before that string goes away,
    // as GapListText does.
    const size_t t = iso.find('T');
    return t == std::string_view::npos ? iso : iso.substr(t + 1);
}

}  // namespace

std::string GapListText(const std::vector<GapRow>& gaps) {
    std::string text;
    for (const GapRow& gap : gaps) {
        text += "lacuna prima del campione " + std::to_string(gap.position) + " del record " +
                std::to_string(gap.record) + ": mancano " + std::to_string(gap.missingSamples) +
                " campioni (dalle " + std::string(TimeOfDay(gap.start)) + " alle " +
                std::string(TimeOfDay(gap.end)) + ")\n";
    }
    return text;
}

// Amplitudes arrive in volts and are shown in millivolts: 0.0352 becomes "35.2 mV". Any kind other
// than "slow" is listed as "rapido". The heading is written even for an empty list, so
// ListMarkComments calls this just when there are events.
std::string EventMarkListText(const std::vector<EventMarkRow>& events) {
    std::string text = "Mark di evento:\n";
    for (const EventMarkRow& event : events) {
        char numbers[96];
        std::snprintf(numbers, sizeof numbers, ", canale %d, %.1f mV, inizio %.2f s\n",
                      event.channel, event.amplitudeVolts * 1000, event.onsetSeconds);
        text += "n° record=" + std::to_string(event.record) + ": evento " +
                (event.kind == "slow" ? "lento" : "rapido") + numbers;
    }
    return text;
}

// All three reads finish before any text is built, so a failure gives an error and never a partial
// list. Events and gaps are still listed when no mark has a comment; they then follow the
// kNoMarksListed sentence.
Result<std::string> ListMarkComments(AnnotationStore& db, std::string_view title) {
    if (title.empty())
        return std::string(markcomment::kNoMarksListed);
    auto marks = db.listMarks(title);
    if (!marks.ok())
        return marks.status();
    auto gaps = db.listGaps(title);
    if (!gaps.ok())
        return gaps.status();
    auto events = db.listEventMarks(title);
    if (!events.ok())
        return events.status();
    std::string text = MarkListText(marks.value());
    if (!events.value().empty())
        text += "\n\n" + EventMarkListText(events.value());
    if (!gaps.value().empty())
        text += "\n\n" + GapListText(gaps.value());
    return text;
}

}  // namespace virelo
