/*
 * Turns overview data into a flat list of shapes, and that list into SVG text. DrawOverview fixes
 * the layout first, then appends background, heading, hours, day rows and mean day; later shapes
 * cover earlier ones, so the order of the calls is the stacking order. The layout it hands out
 * lets secondAt turn a point of the picture back into a time with the same folding. The rhythm and
 * the mean day both start from the minute points of one channel.
 */
#include "overview/overview_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/clock.h"
#include "overview/sun_times.h"

namespace virelo {
namespace {

constexpr uint32_t kBackground = 0xFFFFFF;
constexpr uint32_t kNight = 0xDCDCE6;
constexpr uint32_t kFrame = 0x808080;
constexpr uint32_t kText = 0x202020;
constexpr uint32_t kGap = 0xE06060;
constexpr uint32_t kMark = 0xC08000;
constexpr uint32_t kEvent = 0xD01010;

// These three helpers fill PictureShape by position, so their values must follow the order of its
// fields.
PictureShape Rect(double x, double y, double w, double h, uint32_t rgb) {
    return {PictureShape::Kind::Rect, x, y, w, h, rgb, {}, 0};
}
// Takes the two end points but stores the second as an offset from the first, as PictureShape
// expects; SvgText adds it back.
PictureShape Line(double x, double y, double x2, double y2, uint32_t rgb) {
    return {PictureShape::Kind::Line, x, y, x2 - x, y2 - y, rgb, {}, 0};
}
PictureShape Text(double x, double y, std::string text, double size = 11, uint32_t rgb = kText) {
    return {PictureShape::Kind::Text, x, y, 0, 0, rgb, std::move(text), size};
}

std::string DayText(int64_t second) {
    const LocalDateTime day = FromCalendarSeconds(second);
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d", day.day, day.month);
    return text;
}

// The night's spans [from, to) in calendar seconds around one day.
std::vector<std::pair<int64_t, int64_t>> NightsOf(int64_t midnight, const NightHours& night) {
    // Both ends are seconds after midnight. Off at 20 and on at 8 gives two spans, 0 to 28800 and
    // 72000 to 86400; off at 1 and on at 9 gives the single span 3600 to 32400.
    double off = night.offHour * 3600, on = night.onHour * 3600;
    // Both coordinates are needed; with only one, the fixed hours stay in force. Sunset takes the
    // part of lights off and sunrise that of lights on.
    if (night.latitude && night.longitude) {
        const LocalDateTime day = FromCalendarSeconds(midnight);
        std::optional<SunTimes> sun =
            SunriseSunset(day.year, day.month, day.day, *night.latitude, *night.longitude,
                          LocalUtcOffsetMinutes(day.year, day.month, day.day));
        if (!sun)
            return {};  // polar day or night: nothing shaded
        off = sun->sunsetMinutes * 60;
        on = sun->sunriseMinutes * 60;
    }
    // The morning's darkness and the evening's.
    if (off > on)
        return {{midnight, midnight + static_cast<int64_t>(on)},
                {midnight + static_cast<int64_t>(off), midnight + 86400}};
    return {{midnight + static_cast<int64_t>(off), midnight + static_cast<int64_t>(on)}};
}

// Gives one point per summarised minute, in hours after origin. The origin decides what hour 0
// means, so callers must choose it to suit their use.
std::vector<RhythmPoint> MinutePoints(const OverviewData& data, int channel, int64_t origin) {
    std::vector<RhythmPoint> points;
    const size_t c = static_cast<size_t>(channel - 1);
    for (const OverviewFile& file : data.files) {
        for (size_t m = 0; m < file.summary.minutes.size(); ++m) {
            const ValueRange& range = file.summary.minutes[m][c];
            // Minutes without samples give no point, so that they do not pull the result towards
            // zero.
            if (range.empty())
                continue;
            // The 30 seconds put the point in the middle of its minute, and its value is the
            // middle of the envelope. Minute 2 of a file starting 3600 s after origin lies at 3750
            // s, about 1.04 hours; a range of 100 to 140 gives 120.
            points.push_back({static_cast<double>(file.startSeconds + static_cast<int64_t>(m) * 60 +
                                                  30 - origin) /
                                  3600.0,
                              (range.low + range.high) / 2.0});
        }
    }
    return points;
}

// Works byte by byte on the original text, so an ampersand it writes itself is not escaped again.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // XML 1.0 forbids most control characters, so those below 0x20 are dropped, line
                // breaks included, and only the tab is kept. The cast keeps UTF-8 bytes from 0x80
                // up, which would be negative where char is signed.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
                    out += c;
        }
    }
    return out;
}

}  // namespace

uint32_t ChannelColour(int channel) {
    static constexpr uint32_t kColours[] = {0x1B7F3B, 0x1F4FB4, 0xD2691E, 0x7B2FA0};
    // Channels outside 1 to 4 take the nearest one's colour instead of reading past the table.
    return kColours[std::clamp(channel, 1, 4) - 1];
}

std::optional<int64_t> OverviewLayout::secondAt(double x, double y) const {
    const double column = x - left;
    // Tested before the division below, where a small negative offset would be cut to row 0.
    if (column < 0 || column >= folding.plotWidth || y < top)
        return std::nullopt;
    // Rows repeat every rowHeight + rowGap pixels, 52 by default. An offset of 62 below top is row
    // 1, 10 pixels down; an offset of 50 falls into the gap under row 0 and gives nothing.
    const int row = static_cast<int>((y - top) / (rowHeight + rowGap));
    if (row >= folding.days || y - top - row * (rowHeight + rowGap) >= rowHeight)
        return std::nullopt;
    // The answer is the first second of the pixel column, so all points in one column give the
    // same time.
    return folding.columnSpan(row, static_cast<int>(column)).first;
}

std::optional<Rhythm> ChannelRhythm(const OverviewData& data, int channel) {
    // Hours count from the first second of the data here, not from midnight.
    return FindRhythm(MinutePoints(data, channel, data.firstSecond()));
}

Picture DrawOverview(const OverviewData& data, const OverviewOptions& options,
                     const std::string& title, OverviewLayout* layoutOut) {
    OverviewLayout layout;
    // Leaves the left margin and 10 pixels on the right: a width of 1200 gives 1120 columns. The
    // floor of 100 keeps the plot usable in a very narrow picture.
    const int plotWidth = std::max(100, options.width - layout.left - 10);
    layout.folding = DayFolding::For(data, plotWidth, options.doublePlot, options.days);
    const DayFolding& folding = layout.folding;
    const int rowPitch = layout.rowHeight + layout.rowGap;
    // The rows decide where the mean day goes, so the folding must be known first. With the
    // default sizes, 3 days put it at 44 + 3 * 52 + 24 = 224, and the picture is 312 high.
    layout.meanDayTop = layout.top + folding.days * rowPitch + 24;
    Picture picture;
    picture.width = options.width;
    picture.height = layout.meanDayTop + layout.meanDayHeight + 24;
    auto& shapes = picture.shapes;
    shapes.push_back(Rect(0, 0, picture.width, picture.height, kBackground));

    // The rhythm and the mean day need one channel even when none is chosen for the rows; channel
    // 2 stands in then.
    const int first = options.channels.empty() ? 2 : options.channels.front();
    std::string heading = title;
    for (int channel : options.channels)
        heading += "  \xC2\xB7  canale " + std::to_string(channel);
    heading += "  \xC2\xB7  " + RhythmText(ChannelRhythm(data, first));
    shapes.push_back(Text(layout.left, 16, heading, 13));
    // The hours along the top.
    const int hours = folding.doublePlot ? 48 : 24;
    // Double-plotted rows get a label every 6 hours instead of 3, as an hour is half as wide.
    // Midnights after the first read 24, so 48 hours run 0, 6, 12, 18, 24, 6, 12, 18, 24.
    for (int h = 0; h <= hours; h += folding.doublePlot ? 6 : 3) {
        const double x = layout.left + static_cast<double>(h) * plotWidth / hours;
        shapes.push_back(Line(x, layout.top - 6, x, layout.top - 2, kFrame));
        shapes.push_back(
            Text(x - 6, layout.top - 9, std::to_string(h % 24 == 0 && h > 0 ? 24 : h % 24), 10));
    }

    for (int row = 0; row < folding.days; ++row) {
        const double top = layout.top + row * rowPitch;
        const double bottom = top + layout.rowHeight;
        // The night: shaded under everything else.
        for (int day = 0; day < (folding.doublePlot ? 2 : 1); ++day) {
            // The second night belongs to the next day, but its position is still measured from
            // this row's start, which puts it in the right half.
            for (auto [from, to] : NightsOf(folding.rowStart(row + day), options.night)) {
                const double x0 = layout.left + static_cast<double>(from - folding.rowStart(row)) *
                                                    plotWidth / folding.rowSeconds();
                const double x1 = layout.left + static_cast<double>(to - folding.rowStart(row)) *
                                                    plotWidth / folding.rowSeconds();
                shapes.push_back(Rect(x0, top, x1 - x0, layout.rowHeight, kNight));
            }
        }
        shapes.push_back(Text(6, bottom - 4, DayText(folding.rowStart(row)), 11));
        shapes.push_back(Line(layout.left, bottom, layout.left + plotWidth, bottom, kFrame));
        // The envelope of each channel, column by column.
        for (int channel : options.channels) {
            const uint32_t colour = ChannelColour(channel);
            for (int x = 0; x < plotWidth; ++x) {
                const auto [from, to] = folding.columnSpan(row, x);
                const ValueRange range = data.envelope(channel, from, to);
                // A column without samples stays blank, so the night shows through.
                if (range.empty())
                    continue;
                // Values from 0 to 255 fill the row's height: 255 reaches its top and 0 lies on
                // its base line.
                const double yLow = bottom - range.low * layout.rowHeight / 255.0;
                const double yHigh = bottom - range.high * layout.rowHeight / 255.0;
                // Half a pixel centres the line in its column. The extra pixel at the top keeps a
                // column whose low and high are equal from becoming a line of no length.
                shapes.push_back(
                    Line(layout.left + x + 0.5, yLow, layout.left + x + 0.5, yHigh - 1, colour));
            }
        }
        // Gaps and marks at their times.
        auto drawAt = [&](const OverviewMoment& moment, uint32_t colour, bool span) {
            // Runs once per row and moment. A moment without a column here is dropped, unless it
            // is a span that began before the row and reaches into it; that one starts at column
            // 0. A gap over midnight thus shows in both rows.
            std::optional<int> x0 = folding.columnOf(row, moment.seconds);
            if (!x0 && !(span && moment.seconds < folding.rowStart(row) &&
                         moment.seconds + moment.lengthSeconds > folding.rowStart(row)))
                return;
            const int from = x0.value_or(0);
            int to = from;
            if (span) {
                std::optional<int> x1 =
                    folding.columnOf(row, moment.seconds + moment.lengthSeconds);
                // An end past the row has no column, so the bar runs to the row's last one.
                to = x1.value_or(plotWidth - 1);
            }
            // Drawn as a bar 3 pixels high on the base line; a moment without a span is one column
            // wide and also gets the upright line below.
            shapes.push_back(
                Rect(layout.left + from, bottom - 3, std::max(1, to - from + 1), 3, colour));
            if (!span)
                shapes.push_back(
                    Line(layout.left + from + 0.5, top, layout.left + from + 0.5, bottom, colour));
        };
        for (const OverviewMoment& gap : data.gaps)
            drawAt(gap, kGap, true);
        for (const OverviewMoment& mark : data.marks)
            drawAt(mark, kMark, false);
        // The events of the channels shown: a tick from the row's top.
        for (const OverviewMoment& event : data.events) {
            // Events belong to a channel and show only with it, unlike marks and gaps, which are
            // drawn whatever channels are chosen.
            if (std::find(options.channels.begin(), options.channels.end(), event.channel) ==
                options.channels.end())
                continue;
            if (std::optional<int> x = folding.columnOf(row, event.seconds))
                shapes.push_back(Rect(layout.left + *x, top, 2, 7, kEvent));
        }
    }

    // The mean day of the first channel, under the rows (twice when
    // double-plotted).
    const std::vector<std::optional<double>> mean =
        MeanDay(MinutePoints(data, first, folding.firstMidnight), 0);
    // The points given to MeanDay count from the first midnight, so that its minutes line up with
    // the hours of the rows above.
    const double meanBottom = layout.meanDayTop + layout.meanDayHeight;
    shapes.push_back(Text(6, meanBottom - 4, "media", 11));
    shapes.push_back(Line(layout.left, meanBottom, layout.left + plotWidth, meanBottom, kFrame));
    const int repeats = folding.doublePlot ? 2 : 1;
    for (int r = 0; r < repeats; ++r) {
        // Declared inside the loop, so the second copy's first point is not joined to the first
        // copy's last.
        std::optional<std::pair<double, double>> previous;
        for (size_t m = 0; m < mean.size(); ++m) {
            if (!mean[m]) {
                // A minute without a mean breaks the curve; otherwise a straight line would bridge
                // it.
                previous.reset();
                continue;
            }
            // One entry stands for one minute of the day. In the second of two copies, minute 360
            // lies at (360 + 1440) / 2880, or 0.625 of the plot's width.
            const double x = layout.left +
                             (static_cast<double>(m) + r * 1440.0) * plotWidth / (1440.0 * repeats);
            const double y = meanBottom - *mean[m] * layout.meanDayHeight / 255.0;
            if (previous)
                shapes.push_back(
                    Line(previous->first, previous->second, x, y, ChannelColour(first)));
            previous = std::make_pair(x, y);
        }
    }
    if (layoutOut != nullptr)
        *layoutOut = layout;
    return picture;
}

std::string SvgText(const Picture& picture) {
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
        std::to_string(picture.width) + "\" height=\"" + std::to_string(picture.height) +
        "\" viewBox=\"0 0 " + std::to_string(picture.width) + " " + std::to_string(picture.height) +
        "\">\n";
    char colour[16];
    // Holds only the parts of bounded length; the shape's own text, which can be any length, is
    // appended as a string.
    char numbers[160];
    for (const PictureShape& shape : picture.shapes) {
        // The mask keeps the colour at six digits, so the result is a valid SVG colour such as
        // #D01010.
        std::snprintf(colour, sizeof colour, "#%06X", shape.rgb & 0xFFFFFF);
        switch (shape.kind) {
            case PictureShape::Kind::Rect:
                std::snprintf(
                    numbers, sizeof numbers,
                    "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\"/>\n",
                    shape.x, shape.y, shape.w, shape.h, colour);
                svg += numbers;
                break;
            case PictureShape::Kind::Line:
                std::snprintf(
                    numbers, sizeof numbers,
                    "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\"/>\n",
                    shape.x, shape.y, shape.x + shape.w, shape.y + shape.h, colour);
                svg += numbers;
                break;
            case PictureShape::Kind::Text:
                std::snprintf(numbers, sizeof numbers,
                              "<text x=\"%.1f\" y=\"%.1f\" font-family=\"Liberation Sans, Arial, "
                              "sans-serif\" font-size=\"%.0f\" fill=\"%s\">",
                              shape.x, shape.y, shape.size, colour);
                svg += numbers + Escaped(shape.text) + "</text>\n";
                break;
        }
    }
    return svg + "</svg>\n";
}

}  // namespace virelo
