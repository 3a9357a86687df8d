/*
 * Turns a recording's stored note and marks into the bytes of a text export.
 * LoadNotesExportContent reads the store, and BuildNotesExport lays out what was read without
 * touching the store. The text is built in UTF-8 and converted once at the end, which also lets
 * replaced characters be detected.
 */
#include "annotations/notes_export.h"

#include <algorithm>

#include "common/codepage.h"

namespace virelo {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kMarksHeading = "-------------- Mark e commenti --------------";
constexpr std::string_view kNoComment = " senza commento ";
// "n° record=" with the degree sign in UTF-8; it becomes byte 0xB0.
constexpr std::string_view kRecordPrefix = "n\xC2\xB0 record=";

}  // namespace

Result<NotesExportContent> LoadNotesExportContent(AnnotationStore& db, std::string_view title,
                                                  std::string_view creationText) {
    NotesExportContent content;
    content.title = std::string(title);
    content.creationText = std::string(creationText);
    auto info = db.findRecordingInfo(title);
    if (!info.ok())
        return info.status();
    // No row for the title is not a failure: the note stays empty and the marks are still read.
    if (!info.value().empty())
        content.note = info.value().front().note;
    auto marks = db.listMarks(title);
    if (!marks.ok())
        return marks.status();
    content.marks = std::move(marks.value());
    return content;
}

NotesExportText BuildNotesExport(const NotesExportContent& content) {
    std::string text;
    // Only an estimate, to avoid regrowing the string. Per mark, the prefix takes 11 bytes and
    // three line ends 6, which leaves 15 of the 32 for the number.
    size_t size = 128 + content.title.size() + content.creationText.size() +
                  (content.note ? content.note->size() : 0);
    for (const MarkListRow& mark : content.marks)
        size += 32 + (mark.note ? mark.note->size() : kNoComment.size());
    text.reserve(size);

    auto line = [&text](std::string_view piece) {
        text.append(piece);
        text.append(kLineEnd);
    };
    text.append("Nome del file: ");
    line(content.title);
    text.append("Data e ora creazione file: ");
    line(content.creationText);
    line(content.note.value_or(std::string()));
    line(kMarksHeading);
    for (const MarkListRow& mark : content.marks) {
        text.append(kRecordPrefix);
        line(mark.record ? std::to_string(*mark.record) : std::string());
        // A comment stored as empty text gives an empty line; only a missing one gives the fixed
        // wording.
        line(mark.note ? std::string_view(*mark.note) : kNoComment);
        line({});
    }

    NotesExportText out;
    out.bytes = Utf8ToCp1252(text);
    // Every '?' of the text stays one; each character without a byte adds one.
    auto questionMarks = [](std::string_view bytes) {
        return std::count(bytes.begin(), bytes.end(), '?');
    };
    // A text with one real '?' and one character without a byte gives 2 against 1. Counting in
    // UTF-8 works because the byte of '?' never occurs inside a longer sequence.
    out.charactersReplaced = questionMarks(out.bytes) != questionMarks(text);
    return out;
}

bool ExportTitleIsRecordingTitle(std::string_view exportTitle, std::string_view recordingTitle) {
    return exportTitle == recordingTitle;
}

}  // namespace virelo
