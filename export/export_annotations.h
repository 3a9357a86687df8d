#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "annotations/annotation_store.h"
#include "recording/recording_gap.h"

namespace virelo {

// What the annotation database holds on a recording and an export carries
// along: the note on the whole recording, its marks and its gaps.
struct ExportAnnotations {
    std::string note;                  // empty when the recording has none
    std::vector<MarkListRow> marks;    // ascending by record number
    std::vector<RecordingGap> gaps;    // in the recording's order
    std::vector<EventMarkRow> events;  // the electrical events kept, by onset
};

// The note, the marks, the gaps and the events stored under the recording's file title
// (the first RegInfo row's note, as every reader of the note takes it).
Result<ExportAnnotations> LoadExportAnnotations(AnnotationStore& db, std::string_view title);

// The gaps of a recording, as the database keeps them.
Result<std::vector<RecordingGap>> LoadRecordingGaps(AnnotationStore& db, std::string_view title);
Status StoreRecordingGap(AnnotationStore& db, std::string_view title, const RecordingGap& gap);

}  // namespace virelo
