/*
 * Gathers what the overview draws and maps calendar time to rows and pixel columns.
 * LoadOverviewData summarises the recording or its series and puts marks, events and gaps on one
 * scale of calendar seconds, which the queries on OverviewData then use. DayFolding cuts that
 * scale into rows that start at midnight. Times within a file are local seconds, and its
 * startSeconds converts between the two scales.
 */
#include "overview/day_folding.h"

#include <algorithm>
#include <cmath>

#include "annotations/annotation_store.h"
#include "export/edf_export.h"
#include "export/export_annotations.h"
#include "export/sample_timeline.h"
#include "recording/recording_path.h"
#include "recording/recording_record.h"
#include "recording/recording_series.h"

namespace virelo {
namespace {

// Where a data record's first sample lies in seconds from its file's start.
double SecondsOfSample(const OverviewFile& file, const SampleTimeline& timeline, int64_t sample) {
    // The timeline's tick is used instead of the plain sample index, so time lost in gaps counts
    // too.
    return static_cast<double>(timeline.tickOf(sample)) / file.summary.samplesPerSecond;
}

// The files of the series path belongs to, or path alone.
std::vector<std::string> FilesToShow(const std::string& path) {
    // The series is used only if path's own title is among its existing files; otherwise the
    // requested recording would be missing from the overview.
    if (std::optional<std::string> base = SeriesBaseOf(path)) {
        if (auto series = RecordingSeries::Named(*base, 3600); series) {
            std::vector<std::string> files = series.value().existingFiles();
            for (const std::string& file : files) {
                if (FileTitle(file) == FileTitle(path))
                    return files;
            }
        }
    }
    return {path};
}

}  // namespace

int64_t OverviewData::firstSecond() const {
    return files.empty() ? 0 : files.front().startSeconds;
}

int64_t OverviewData::endSecond() const {
    // Starting from firstSecond makes the range empty, not negative, when there are no files or no
    // summarised seconds.
    int64_t end = firstSecond();
    for (const OverviewFile& file : files)
        end = std::max(end, file.startSeconds + static_cast<int64_t>(file.summary.seconds.size()));
    return end;
}

// Merges the values of all files that overlap the span; the range stays empty when none does. The
// channel counts from 1, the summary's columns from 0.
ValueRange OverviewData::envelope(int channel, int64_t from, int64_t to) const {
    ValueRange range;
    const size_t c = static_cast<size_t>(channel - 1);
    for (const OverviewFile& file : files) {
        const auto& seconds = file.summary.seconds;
        // The span is clipped to the file in local seconds. Local 50 to 190 reads seconds 50 to
        // 59, minutes 1 and 2, then seconds 180 to 189. Minutes count from the file's start, not
        // from the clock's full minute.
        int64_t a = std::max<int64_t>(from - file.startSeconds, 0);
        const int64_t b =
            std::min<int64_t>(to - file.startSeconds, static_cast<int64_t>(seconds.size()));
        if (a >= b)
            continue;
        // Whole minutes from the minute summary, the seconds around them
        // one by one.
        while (a < b && a % 60 != 0)
            range.add(seconds[static_cast<size_t>(a++)][c]);
        while (a + 60 <= b) {
            range.add(file.summary.minutes[static_cast<size_t>(a / 60)][c]);
            a += 60;
        }
        while (a < b)
            range.add(seconds[static_cast<size_t>(a++)][c]);
    }
    return range;
}

std::optional<OverviewData::Place> OverviewData::placeOf(int64_t second) const {
    for (const OverviewFile& file : files) {
        const int64_t local = second - file.startSeconds;
        if (local < 0 || local >= static_cast<int64_t>(file.summary.seconds.size()))
            continue;
        const SampleTimeline timeline(file.gaps, file.summary.samples);
        // The first sample whose tick is at or after the second's first.
        const double tick = std::ceil(static_cast<double>(local) * file.summary.samplesPerSecond);
        // Binary search over samples, which relies on ticks rising with the sample index. A second
        // inside a gap leads to the first sample after it.
        int64_t low = 0, high = file.summary.samples;
        while (low < high) {
            const int64_t mid = (low + high) / 2;
            if (static_cast<double>(timeline.tickOf(mid)) < tick)
                low = mid + 1;
            else
                high = mid;
        }
        // No sample may lie at or after that tick, for instance in the last partial second; the
        // last sample is taken then.
        if (low >= file.summary.samples)
            low = file.summary.samples - 1;
        // Records that hold samples count from 2, so samples 0 to kBlockLength - 1 give record 2.
        return Place{file.path, 2 + low / kBlockLength};
    }
    return std::nullopt;
}

Result<OverviewData> LoadOverviewData(const std::string& path, AnnotationStore* db) {
    OverviewData data;
    for (const std::string& file : FilesToShow(path)) {
        OverviewFile shown;
        shown.path = file;
        const std::string title = FileTitle(file);
        std::vector<MarkListRow> marks;
        std::vector<EventMarkRow> events;
        if (db != nullptr) {
            Result<ExportAnnotations> stored = LoadExportAnnotations(*db, title);
            if (!stored)
                return stored.status();
            shown.gaps = stored.value().gaps;
            marks = stored.value().marks;
            events = stored.value().events;
        }
        // The gaps must be loaded before this call, because the summary is built with them.
        Result<RecordingSummary> summary = LoadRecordingSummary(file, shown.gaps);
        if (!summary)
            return summary.status();
        shown.summary = std::move(summary.value());
        shown.startSeconds = CalendarSeconds(shown.summary.start);
        const SampleTimeline timeline(shown.gaps, shown.summary.samples);
        for (const MarkListRow& mark : marks) {
            // Marks without a record, before record 2 or past the last sample have no time on the
            // calendar and are left out.
            if (!mark.record || *mark.record < 2)
                continue;
            const int64_t sample = SampleIndexOf(*mark.record, 1);
            if (sample >= shown.summary.samples)
                continue;
            data.marks.push_back(
                {shown.startSeconds +
                     static_cast<int64_t>(std::floor(SecondsOfSample(shown, timeline, sample))),
                 0, mark.note.value_or("Mark")});
        }
        for (const EventMarkRow& event : events) {
            data.events.push_back(
                {shown.startSeconds + static_cast<int64_t>(std::floor(event.onsetSeconds)), 0,
                 EdfEventText(event), event.channel});
        }
        for (const SampleTimeline::Gap& gap : timeline.gaps()) {
            // The gap's sample is the first one after it, so its time is the gap's end. With 250
            // missing at 100 per second and an end at 12.5, the gap starts at 10 and its length
            // rounds up from 2.5 to 3.
            const double end = SecondsOfSample(shown, timeline, gap.sample);
            const double length = static_cast<double>(gap.missing) / shown.summary.samplesPerSecond;
            data.gaps.push_back(
                {shown.startSeconds + static_cast<int64_t>(std::floor(end - length)),
                 static_cast<int64_t>(std::ceil(length)), "Lacuna"});
        }
        // Moved only now, because the loops above still read its start and summary.
        data.files.push_back(std::move(shown));
    }
    // Between the files of a series: the time no file covers is a gap too.
    for (size_t i = 1; i < data.files.size(); ++i) {
        const OverviewFile& before = data.files[i - 1];
        const int64_t end =
            before.startSeconds + static_cast<int64_t>(before.summary.seconds.size());
        // One spare second is allowed for rounding. After an end at 100, a start at 101 makes no
        // gap, and a start at 102 makes one of 2 seconds from 100.
        if (data.files[i].startSeconds > end + 1)
            data.gaps.push_back({end, data.files[i].startSeconds - end, "Lacuna"});
    }
    return data;
}

DayFolding DayFolding::For(const OverviewData& data, int plotWidth, bool doublePlot,
                           std::optional<int> days) {
    DayFolding folding;
    const int64_t first = data.firstSecond();
    // The double modulo also rounds down for times below zero: 90000 gives 86400, and -3600 gives
    // -86400.
    folding.firstMidnight = first - ((first % 86400) + 86400) % 86400;
    // At least one second is assumed, so that empty data still yields a row.
    const int64_t end = std::max(data.endSecond(), first + 1);
    // Rounds up to whole days: 26 hours after the first midnight need 2 rows.
    const int64_t allDays = (end - folding.firstMidnight + 86399) / 86400;
    // The wish is held between 1 and the days there are, so 0 gives one row and 100 gives no empty
    // rows past the end.
    folding.days =
        static_cast<int>(std::max<int64_t>(1, days ? std::min<int64_t>(*days, allDays) : allDays));
    folding.doublePlot = doublePlot;
    folding.plotWidth = std::max(1, plotWidth);
    return folding;
}

// Multiplying before dividing lets neighbouring columns share a border, with no second lost or
// counted twice. At 1000 columns a day, columns 0 to 2 cover 0-86, 86-172 and 172-259.
std::pair<int64_t, int64_t> DayFolding::columnSpan(int row, int x) const {
    const int64_t start = rowStart(row);
    const int64_t span = rowSeconds();
    return {start + span * x / plotWidth, start + span * (x + 1) / plotWidth};
}

// The row's end is excluded, as that second opens a later row. When double-plotted, a moment of
// the second day is found both in this row and in the next.
std::optional<int> DayFolding::columnOf(int row, int64_t second) const {
    const int64_t offset = second - rowStart(row);
    if (offset < 0 || offset >= rowSeconds())
        return std::nullopt;
    return static_cast<int>(offset * plotWidth / rowSeconds());
}

}  // namespace virelo
