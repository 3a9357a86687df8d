#pragma once

#include <string_view>
#include <vector>

#include "annotations/annotation_store.h"
#include "events/detected_event.h"

namespace virelo {

// The events as rows of the annotation database's event marks.
std::vector<EventMarkRow> EventMarkRows(const std::vector<DetectedEvent>& events);

// The event marks read back as events (ticks from their times at rate).
std::vector<DetectedEvent> EventsOfMarks(const std::vector<EventMarkRow>& rows, double rate);

// Keeps the events as the recording's event marks, in place of those kept
// before; the user's own marks stay as they are.
Status SaveEventMarks(AnnotationStore& db, std::string_view title,
                      const std::vector<DetectedEvent>& events);

}  // namespace virelo
