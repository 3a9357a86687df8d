/*
 * Turns a block's spectrum into coloured vertical bars and paints them on the picture.
 * ComputeBandBars only does the arithmetic, in scale units with y = 0 at the upper edge;
 * DrawBandGraph gives it the current scale height and paints the result. ResetBandGraph comes
 * first: the initial width of 1.78125 is narrower than the first bar's x of 11.
 */
#include "analysis/band_graph.h"

#include <QFont>

#include "common/rounding.h"
#include "common/vb_colour.h"

namespace virelo {

const std::array<FrequencyBand, 8> kFrequencyBands = {{
    {1, 13, 0xFFFFFF, "delta 1-4Hz"},
    {14, 26, 0x0000FF, "theta 4-8Hz"},
    {27, 42, 0x00FF00, "alfa 8-12Hz"},
    {43, 80, 0xFF00FF, "beta1 12-25Hz"},
    {81, 115, 0x008000, "beta2 25-36Hz"},
    {116, 147, 0x00FFFF, "gamma1 36-46Hz"},
    {148, 192, 0x800080, "gamma2 46-60"},
    {193, 256, 0xFF0000, "gamma3 60-80Hz"},
}};

namespace {

// Rounded to four decimals, halves to even, as the graph's numbers are kept.
double Round4(double value) {
    return static_cast<double>(RoundHalfEven(value * 10000)) / 10000;
}

}  // namespace

std::vector<BandBar> ComputeBandBars(const BandSpectrum& spectrum, int count, double height) {
    std::vector<BandBar> bars;
    // A negative count would become a huge size_t and make reserve throw.
    bars.reserve(static_cast<size_t>(std::max(count, 0)));
    uint32_t colour = vbcolour::kBlack;
    for (int j = 1; j <= count && j <= kBandCount; ++j) {
        double bottom = Round4(height);
        double top = bottom - Round4(0.05 * spectrum.value(j));
        if (top < 0)
            top = 0;
        // The bands adjoin from bin 1 to 256, so exactly one matches each j.
        for (const FrequencyBand& band : kFrequencyBands) {
            if (j >= band.firstBin && j <= band.lastBin)
                colour = band.colour;
        }
        // With height 5.174999 and S(j) = 40, bottom rounds to 5.175 and top is 3.175; the bar is
        // 2 units tall, so its top moves to 3.01625.
        if (bottom - top > 1)
            top = top - top * 5 / 100;
        bars.push_back({11.0 * j, bottom, top, colour});
    }
    return bars;
}

void DrawBandGraph(CanvasImage& picture, const BandSpectrum& spectrum, int count, int barWidth) {
    const double h = picture.scaleHeight();
    const double w = picture.scaleWidth();
    const QColor black = FromVbColour(vbcolour::kBlack);
    picture.fillRect(1, h, 1536, 0, black);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    // Printed before the bars, so they run over it.
    picture.text(w * 2 / 3, h / 2, QStringLiteral("Increspature"), font,
                 FromVbColour(vbcolour::kYellow));
    for (const BandBar& bar : ComputeBandBars(spectrum, count, h)) {
        // A bin without energy has no bar: a line of no length would still
        // leave a dot on the bottom row.
        if (bar.top < bar.bottom)
            picture.line(bar.x, bar.bottom, bar.x, bar.top, FromVbColour(bar.colour), barWidth);
    }
}

void ResetBandGraph(CanvasImage& picture) {
    picture.setScale(kBandGraphStartWidth, kBandGraphHeight);
    picture.clear();
}

}  // namespace virelo
