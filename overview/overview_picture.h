#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "overview/day_folding.h"
#include "overview/rhythm.h"

namespace virelo {

// The night the overview shades: lights off and on at hours of the day, or
// sunset and sunrise at a place (latitude and longitude in degrees).
struct NightHours {
    double offHour = 20;
    double onHour = 8;
    std::optional<double> latitude;
    std::optional<double> longitude;
};

struct OverviewOptions {
    std::vector<int> channels{2};  // 1..4, drawn over each other
    bool doublePlot = false;
    std::optional<int> days;  // the first so many days; all when nothing
    int width = 1200;         // the picture's width in pixels
    NightHours night;
};

// A picture as a list of shapes, drawn the same way on the screen, into a
// PNG file and into an SVG file.
struct PictureShape {
    enum class Kind { Rect, Line, Text };
    Kind kind = Kind::Rect;
    double x = 0, y = 0, w = 0, h = 0;  // a line runs from (x, y) to (x + w, y + h)
    uint32_t rgb = 0;                   // 0xRRGGBB
    std::string text;                   // UTF-8; text's (x, y) is its baseline's left end
    double size = 11;                   // text: pixels
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<PictureShape> shapes;
};

// Where the rows lie in the picture, to map the mouse back to time.
struct OverviewLayout {
    DayFolding folding;
    int left = 70;
    int top = 44;
    int rowHeight = 48;
    int rowGap = 4;
    int meanDayTop = 0;
    int meanDayHeight = 64;

    // The calendar second under a point of the rows; nothing elsewhere.
    std::optional<int64_t> secondAt(double x, double y) const;
};

// The rhythm of a channel over all the days shown.
std::optional<Rhythm> ChannelRhythm(const OverviewData& data, int channel);

// The overview: a title line with the rhythm, the hours along the top, one
// row per day with the night shaded, each pixel column the envelope of its
// span for each channel, gaps and marks at their times, the kept events of
// the channels shown as red ticks from the row's top, and the mean day of
// the first channel under the rows.
Picture DrawOverview(const OverviewData& data, const OverviewOptions& options,
                     const std::string& title, OverviewLayout* layout = nullptr);

// The picture as an SVG document.
std::string SvgText(const Picture& picture);

// A channel's colour in the overview.
uint32_t ChannelColour(int channel);

}  // namespace virelo
