/*
 * Composes what the stores can share: the wording of a conflict, and saves that first look for the
 * recording's row and then add or set it through the virtual operations.
 */
#include "annotations/annotation_store.h"

namespace virelo {

std::string ChangedByWhomText(const NoteConflict& conflict) {
    std::string text = " da un altro utente";
    if (!conflict.changedAt.empty())
        text += " alle " + conflict.changedAt;
    if (!conflict.changedBy.empty())
        text += " (" + conflict.changedBy + ")";
    return text;
}

Status AnnotationStore::saveRecordingNote(std::string_view title, std::string_view text) {
    // A failed look ends the save here, so a store that cannot be read is never taken for one
    // without a row.
    auto rows = findRecordingInfo(title);
    if (!rows.ok())
        return rows.status();
    return rows.value().empty() ? addRecordingNote(title, text) : setRecordingNote(title, text);
}

Status AnnotationStore::saveKnobSettings(std::string_view title, const KnobSettings& knobs) {
    auto rows = findRecordingInfo(title);
    if (!rows.ok())
        return rows.status();
    return rows.value().empty() ? addKnobSettings(title, knobs) : setKnobSettings(title, knobs);
}

}  // namespace virelo
