#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/status.h"
#include "overview/recording_summary.h"
#include "recording/recording_gap.h"

namespace virelo {

class AnnotationStore;

// One file of what the overview shows (a recording, or each file of a
// series), with its summary, its gaps and its marks on the calendar.
struct OverviewFile {
    std::string path;
    int64_t startSeconds = 0;  // the header's start, in calendar seconds
    RecordingSummary summary;
    std::vector<RecordingGap> gaps;
};

// A moment worth drawing: a mark (with its comment) or a gap (its span).
struct OverviewMoment {
    int64_t seconds = 0;  // calendar seconds
    int64_t lengthSeconds = 0;
    std::string text;
    int channel = 0;  // an event's channel; 0 for a mark or a gap
};

struct OverviewData {
    std::vector<OverviewFile> files;  // in time order
    std::vector<OverviewMoment> marks;
    std::vector<OverviewMoment> gaps;
    std::vector<OverviewMoment> events;  // the electrical events kept as marks

    int64_t firstSecond() const;
    int64_t endSecond() const;  // after the last summarised second
    // The envelope of channel (1..4) over the calendar seconds [from, to).
    ValueRange envelope(int channel, int64_t from, int64_t to) const;
    // The file and data record (from 2) holding the sample nearest after
    // the calendar second `second`; nothing outside every file.
    struct Place {
        std::string path;
        int64_t record = 0;
    };
    std::optional<Place> placeOf(int64_t second) const;
};

// What the overview shows for the recording at path: the recording alone,
// or every file of its series when it belongs to one; gaps and marks from
// the annotation database (nothing from it when db is null).
Result<OverviewData> LoadOverviewData(const std::string& path, AnnotationStore* db);

// The day-folded rows: row r shows the day from the first day's midnight +
// r days over 24 hours (48 when double-plotted: the day and the next, so a
// rhythm that drifts reads as a slope). Pixel columns 0..plotWidth - 1 of a
// row each cover an equal span of it.
struct DayFolding {
    int64_t firstMidnight = 0;  // calendar seconds
    int days = 1;
    bool doublePlot = false;
    int plotWidth = 960;

    static DayFolding For(const OverviewData& data, int plotWidth, bool doublePlot,
                          std::optional<int> days = std::nullopt);

    int64_t rowSeconds() const { return doublePlot ? 2 * 86400 : 86400; }
    int64_t rowStart(int row) const { return firstMidnight + int64_t{row} * 86400; }
    // The calendar seconds [from, to) of column x of row.
    std::pair<int64_t, int64_t> columnSpan(int row, int x) const;
    // The column of the moment in row, when the row shows it.
    std::optional<int> columnOf(int row, int64_t second) const;
};

}  // namespace virelo
