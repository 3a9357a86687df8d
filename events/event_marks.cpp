/*
 * Carries events to and from the rows kept in the annotation store. Ticks are not copied into a
 * row, so reading back derives them from the seconds, and the rate given must be the one the
 * seconds were made with. The onset's record number travels both ways unchanged.
 */
#include "events/event_marks.h"

#include <cmath>

namespace virelo {

std::vector<EventMarkRow> EventMarkRows(const std::vector<DetectedEvent>& events) {
    std::vector<EventMarkRow> rows;
    rows.reserve(events.size());
    for (const DetectedEvent& event : events) {
        EventMarkRow row;
        row.record = event.onsetRecord;
        row.channel = event.channel;
        row.kind = std::string(EventKindKey(event.kind));
        row.onsetSeconds = event.onsetSeconds;
        row.peakSeconds = event.peakSeconds;
        row.amplitudeVolts = event.amplitudeVolts;
        row.riseSeconds = event.riseSeconds;
        row.halfWidthSeconds = event.halfWidthSeconds;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<DetectedEvent> EventsOfMarks(const std::vector<EventMarkRow>& rows, double rate) {
    std::vector<DetectedEvent> events;
    for (const EventMarkRow& row : rows) {
        DetectedEvent event;
        event.channel = row.channel;
        // A key that is neither "fast" nor "slow" reads as fast, so the row is kept.
        event.kind = EventKindFromKey(row.kind).value_or(EventKind::Fast);
        event.onsetSeconds = row.onsetSeconds;
        event.peakSeconds = row.peakSeconds;
        // Rounding restores the tick where the product falls just short: 0.29 s at 100 per second
        // gives 28.999..., which truncation would make 28.
        event.onsetTick = std::llround(row.onsetSeconds * rate);
        event.peakTick = std::llround(row.peakSeconds * rate);
        event.amplitudeVolts = row.amplitudeVolts;
        event.riseSeconds = row.riseSeconds;
        event.halfWidthSeconds = row.halfWidthSeconds;
        event.onsetRecord = row.record;
        events.push_back(event);
    }
    return events;
}

Status SaveEventMarks(AnnotationStore& db, std::string_view title,
                      const std::vector<DetectedEvent>& events) {
    return db.replaceEventMarks(title, EventMarkRows(events));
}

}  // namespace virelo
