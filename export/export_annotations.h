#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "annotations/annotation_db.h"

namespace virelo {

// What the annotation database holds on a recording and an export carries
// along: the note on the whole recording and its marks.
struct ExportAnnotations {
    std::string note;                // empty when the recording has none
    std::vector<MarkListRow> marks;  // ascending by record number
};

// The note and the marks stored under the recording's file title (the
// first RegInfo row's note, as every reader of the note takes it).
Result<ExportAnnotations> LoadExportAnnotations(AnnotationDb& db, std::string_view title);

}  // namespace virelo
