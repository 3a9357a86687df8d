#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "analysis/block_fourier.h"
#include "common/canvas_image.h"

namespace virelo {

// The band graph's picture: 5.175 units high (stored as 5.174999), 1024
// wide once a session or a playback has started, 1.78125 before.
constexpr double kBandGraphHeight = 5.174999;
constexpr double kBandGraphStartWidth = 1024;
constexpr double kBandGraphInitialWidth = 1.78125;

// A frequency band: its bins, colour (&H00BBGGRR&) and legend text.
struct FrequencyBand {
    int firstBin;
    int lastBin;
    uint32_t colour;
    const char* legend;
};
extern const std::array<FrequencyBand, 8> kFrequencyBands;

// One bar of the graph, in the picture's units.
struct BandBar {
    double x;
    double bottom;
    double top;
    uint32_t colour;
};

// The bars of bins 1..count: x = 11 j, from the bottom up by 0.05 S(j)
// (never above the top edge), a bar taller than one unit raised by another
// 5% of its top's distance from the upper edge.
std::vector<BandBar> ComputeBandBars(const BandSpectrum& spectrum, int count, double height);

// Redraws the picture from the spectrum: blanks it, prints "Increspature",
// draws the bars of bins 1..count with lines barWidth pixels wide.
void DrawBandGraph(CanvasImage& picture, const BandSpectrum& spectrum, int count, int barWidth);

// Clears the picture and gives it the width it has during a session.
void ResetBandGraph(CanvasImage& picture);

}  // namespace virelo
