#include "export/export_annotations.h"

namespace virelo {

Result<ExportAnnotations> LoadExportAnnotations(AnnotationDb& db, std::string_view title) {
    Result<std::vector<MarkListRow>> marks = db.listMarks(title);
    if (!marks)
        return marks.status();
    Result<std::vector<RecordingInfoRow>> info = db.findRecordingInfo(title);
    if (!info)
        return info.status();
    ExportAnnotations annotations;
    annotations.marks = std::move(marks.value());
    if (!info.value().empty())
        annotations.note = info.value().front().note.value_or("");
    return annotations;
}

}  // namespace virelo
