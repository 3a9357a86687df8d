/*
 * Gathers what the annotation database keeps under one file title and translates gaps between its
 * rows and RecordingGap. The queries run one after another and the first failure ends the load
 * with its status, so a caller gets the complete set or none of it. Gaps are also written from
 * here, one row a call.
 */
#include "export/export_annotations.h"

namespace virelo {

Result<ExportAnnotations> LoadExportAnnotations(AnnotationStore& db, std::string_view title) {
    Result<std::vector<MarkListRow>> marks = db.listMarks(title);
    if (!marks)
        return marks.status();
    Result<std::vector<RecordingInfoRow>> info = db.findRecordingInfo(title);
    if (!info)
        return info.status();
    Result<std::vector<RecordingGap>> gaps = LoadRecordingGaps(db, title);
    if (!gaps)
        return gaps.status();
    Result<std::vector<EventMarkRow>> events = db.listEventMarks(title);
    if (!events)
        return events.status();
    ExportAnnotations annotations;
    annotations.marks = std::move(marks.value());
    annotations.events = std::move(events.value());
    annotations.gaps = std::move(gaps.value());
    // A title without an info row, or whose first row has no note, is no failure: the note stays
    // empty.
    if (!info.value().empty())
        annotations.note = info.value().front().note.value_or("");
    return annotations;
}

Result<std::vector<RecordingGap>> LoadRecordingGaps(AnnotationStore& db, std::string_view title) {
    Result<std::vector<GapRow>> rows = db.listGaps(title);
    if (!rows)
        return rows.status();
    std::vector<RecordingGap> gaps;
    // The values go by position, so their order must match RecordingGap's.
    for (const GapRow& row : rows.value())
        gaps.push_back({row.record, row.position, row.missingSamples, row.start, row.end});
    return gaps;
}

Status StoreRecordingGap(AnnotationStore& db, std::string_view title, const RecordingGap& gap) {
    return db.addGap(title,
                     GapRow{gap.record, gap.position, gap.missingSamples, gap.start, gap.end});
}

}  // namespace virelo
