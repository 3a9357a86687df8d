/*
 * Brings a target annotation store up to a source store, writing only where the two differ.
 * CopyAnnotations checks both databases, reads the source's titles and runs three steps for each
 * title in a fixed order: marks, then the recording note and knobs, then gaps and events. The
 * steps add to one shared CopyCounts and hand back a Status, and the first failing Status ends the
 * whole copy.
 */
#include "labdb/store_copy.h"

#include "annotations/recording_notes.h"

namespace virelo {
namespace {

// Runs one step; a failure ends the copy with its message.
#define VIRELO_TRY(result) \
    if (!(result).ok())    \
        return (result).status();

// Matches marks by title and record number. A missing mark is added first and its comment follows
// as a second write, so a new mark with a comment raises both counts.
Status CopyMarks(AnnotationStore& from, AnnotationStore& to, const std::string& title,
                 CopyCounts& counts) {
    Result<std::vector<MarkListRow>> marks = from.listMarks(title);
    VIRELO_TRY(marks);
    for (const MarkListRow& mark : marks.value()) {
        // Without a record number there is nothing to pass to findMark, so the mark is counted as
        // skipped and the copy goes on.
        if (!mark.record) {
            ++counts.skipped;
            continue;
        }
        Result<std::vector<MarkRow>> there = to.findMark(title, *mark.record);
        VIRELO_TRY(there);
        if (there.value().empty()) {
            if (Status added = to.addMark(title, *mark.record); !added.ok())
                return added;
            ++counts.marks;
        }
        // A mark just added has no note here, because the lookup was made before addMark. With "a"
        // in the source and "b" in the target, "a" is stored; with no note in the source, "b"
        // stays.
        const bool sameNote = !there.value().empty() && there.value().front().note == mark.note;
        if (mark.note && !sameNote) {
            if (Status stored = to.setMarkNote(title, *mark.record, *mark.note); !stored.ok())
                return stored;
            ++counts.comments;
        }
    }
    return Status();
}

Status CopyRecordingInfo(AnnotationStore& from, AnnotationStore& to, const std::string& title,
                         CopyCounts& counts) {
    Result<std::optional<std::string>> note = LoadRecordingNote(from, title);
    VIRELO_TRY(note);
    Result<std::optional<std::string>> noteThere = LoadRecordingNote(to, title);
    VIRELO_TRY(noteThere);
    // A target without a note compares unequal and gets the source's; a source without one writes
    // nothing.
    if (note.value() && note.value() != noteThere.value()) {
        if (Status saved = SaveRecordingNote(to, title, *note.value()); !saved.ok())
            return saved;
        ++counts.notes;
    }
    Result<std::optional<KnobSettings>> knobs = LoadKnobSettings(from, title);
    VIRELO_TRY(knobs);
    Result<std::optional<KnobSettings>> knobsThere = LoadKnobSettings(to, title);
    VIRELO_TRY(knobsThere);
    // The settings are compared and saved as one value, so a single differing knob rewrites them
    // all.
    if (knobs.value() && knobs.value() != knobsThere.value()) {
        if (Status saved = SaveKnobSettings(to, title, *knobs.value()); !saved.ok())
            return saved;
        ++counts.knobs;
    }
    return Status();
}

Status CopyGapsAndEvents(AnnotationStore& from, AnnotationStore& to, const std::string& title,
                         CopyCounts& counts) {
    Result<std::vector<GapRow>> gaps = from.listGaps(title);
    VIRELO_TRY(gaps);
    Result<std::vector<GapRow>> gapsThere = to.listGaps(title);
    VIRELO_TRY(gapsThere);
    // Lists are compared whole and in order. The target's gaps go first, so that it ends with the
    // source's list and not a mix of both. The count rises by one per title, however many rows are
    // written.
    if (!gaps.value().empty() && gaps.value() != gapsThere.value()) {
        if (Status deleted = to.deleteGaps(title); !deleted.ok())
            return deleted;
        for (const GapRow& gap : gaps.value())
            if (Status added = to.addGap(title, gap); !added.ok())
                return added;
        ++counts.gaps;
    }
    Result<std::vector<EventMarkRow>> events = from.listEventMarks(title);
    VIRELO_TRY(events);
    Result<std::vector<EventMarkRow>> eventsThere = to.listEventMarks(title);
    VIRELO_TRY(eventsThere);
    // An empty source list leaves the target's events as they are.
    if (!events.value().empty() && events.value() != eventsThere.value()) {
        if (Status stored = to.replaceEventMarks(title, events.value()); !stored.ok())
            return stored;
        ++counts.events;
    }
    return Status();
}

#undef VIRELO_TRY

}  // namespace

Result<CopyCounts> CopyAnnotations(AnnotationStore& from, AnnotationStore& to) {
    // Checking both stores up front reports an unusable target before anything is written.
    if (Status checked = from.checkAnnotationDb(); !checked.ok())
        return checked;
    if (Status checked = to.checkAnnotationDb(); !checked.ok())
        return checked;
    Result<std::vector<std::string>> titles = from.listTitles();
    if (!titles.ok())
        return titles.status();
    CopyCounts counts;
    for (const std::string& title : titles.value()) {
        ++counts.titles;
        // The steps share one signature so that they fit in this list; a new step must take the
        // same parameters.
        for (auto step : {CopyMarks, CopyRecordingInfo, CopyGapsAndEvents})
            if (Status copied = step(from, to, title, counts); !copied.ok())
                return copied;
    }
    return counts;
}

}  // namespace virelo
