#include "annotations/annotation_store.h"

namespace virelo {

Status AnnotationStore::saveRecordingNote(std::string_view title, std::string_view text) {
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
