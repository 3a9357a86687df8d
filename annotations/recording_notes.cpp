/*
 * Moves a recording's note and knob positions between callers and the annotation store, and
 * converts the line breaks of a note. Both loads go through findRecordingInfo and use its first
 * row, handing a failed status back as it came. The saves pass their arguments straight on:
 * neither the blank check nor a line break conversion happens on the way, so a caller applies
 * those itself.
 */
#include "annotations/recording_notes.h"

namespace virelo {
namespace {

// Calls each(piece, endsWithBreak) for every line of text; a line break is
// CR LF, a lone CR or a lone LF.
template <typename Each>
void ForEachLine(std::string_view text, Each each) {
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        each(text.substr(start, i - start), true);
        // Skips the LF of a CR LF pair, which would otherwise count as a second, empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Runs even when nothing is left: "a\r\nb" gives ("a", true) and ("b", false), while "a\n"
    // gives ("a", true) and ("", false). A final break is thus kept and none is added.
    each(text.substr(start), false);
}

std::string WithBreaks(std::string_view text, std::string_view lineBreak) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    ForEachLine(text, [&](std::string_view line, bool broken) {
        out.append(line);
        if (broken)
            out.append(lineBreak);
    });
    return out;
}

}  // namespace

Result<std::optional<std::string>> LoadRecordingNote(AnnotationStore& db, std::string_view title) {
    auto rows = db.findRecordingInfo(title);
    if (!rows.ok())
        return rows.status();
    if (rows.value().empty())
        return std::optional<std::string>();
    return rows.value().front().note;
}

// An empty text counts as blank too, as the search then finds nothing.
bool IsBlankNote(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

Status SaveRecordingNote(AnnotationStore& db, std::string_view title, std::string_view text) {
    return db.saveRecordingNote(title, text);
}

Result<std::optional<NoteConflict>> SaveRecordingNoteOver(AnnotationStore& db,
                                                          std::string_view title,
                                                          const std::optional<std::string>& loaded,
                                                          std::string_view text) {
    return db.saveRecordingNoteIfUnchanged(title, loaded, text);
}

std::string NoteChangedByOtherQuestion(const NoteConflict& conflict) {
    return "La nota di questa registrazione è stata modificata" + ChangedByWhomText(conflict) +
           ". Sostituirla con il testo scritto qui?";
}

// The values are given by position, so they depend on KnobSettings declaring g1, g2, r1, r2 in
// that order.
KnobSettings KnobsOfRow(const RecordingInfoRow& row) {
    return {row.g1.value_or(0), row.g2.value_or(0), row.r1.value_or(0), row.r2.value_or(0)};
}

Result<std::optional<KnobSettings>> LoadKnobSettings(AnnotationStore& db, std::string_view title) {
    auto rows = db.findRecordingInfo(title);
    if (!rows.ok())
        return rows.status();
    // Only a missing row gives nothing. A row that holds just a note gives four zeros.
    if (rows.value().empty())
        return std::optional<KnobSettings>();
    return std::optional<KnobSettings>(KnobsOfRow(rows.value().front()));
}

Status SaveKnobSettings(AnnotationStore& db, std::string_view title, const KnobSettings& knobs) {
    return db.saveKnobSettings(title, knobs);
}

// Text that already has CR LF breaks comes out unchanged, so converting twice does no harm: "a\nb"
// becomes "a\r\nb" and stays so.
std::string WithCrLfBreaks(std::string_view text) {
    return WithBreaks(text, "\r\n");
}

std::string WithLfBreaks(std::string_view text) {
    return WithBreaks(text, "\n");
}

}  // namespace virelo
