#pragma once

#include <array>
#include <string>
#include <vector>

#include "common/status.h"
#include "events/detected_event.h"
#include "recording/file_io.h"

namespace virelo {

// The events as a CSV file: the header line
// "channel,kind,onset_s,peak_s,amplitude_V,rise_s,half_width_s", then one
// line per event, "." as decimal sign, lines ended by CR LF. Times are
// seconds from the recording's start (the first sample's time), exact to
// the tick; the amplitude is given to the microvolt, rise and half width to
// the tenth of a millisecond.
std::string EventsCsv(const std::vector<DetectedEvent>& events);

// The events as EventsCsv writes them, read back; fails on a line that is
// not one of its lines.
Result<std::vector<DetectedEvent>> ReadEventsCsv(const std::string& text);

// Writes EventsCsv to path: the file takes its name only when whole, and an
// existing one is replaced only with ReplaceExisting.
Status SaveEventsCsv(const std::string& path, const std::vector<DetectedEvent>& events,
                     ReplacePolicy policy);

// How many events of each kind each channel has: [channel - 1][kind].
using EventCounts = std::array<std::array<int, 2>, 4>;
EventCounts CountEvents(const std::vector<DetectedEvent>& events);

// The counts as one line per channel with events: "canale 1: 3 rapidi,
// 1 lento".
std::string EventCountsText(const EventCounts& counts);

}  // namespace virelo
