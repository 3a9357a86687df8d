/*
 * Works out where spectrum points and ruler marks go, in picture units with y growing downwards.
 * FrequencyX is the one mapping from hertz to x, shared by curve and ruler, so a peak stands above
 * its own frequency mark.
 */
#include "wavanalyser/frequency_geometry.h"

#include <algorithm>
#include <cmath>

namespace virelo {
namespace {

// The frequency that FrequencyX puts at x = 0; lower ones come out negative.
constexpr double kLowestReference = 0.964615822;

// Both ends are included when the step reaches them.
void AddTicks(Ruler& ruler, int from, int to, int step, double length, bool circle = false) {
    for (int f = from; f <= to; f += step) {
        ruler.ticks.push_back(
            {std::floor(FrequencyX(f)), ruler.lineY, ruler.lineY + length, circle});
    }
}

void AddLongTick(Ruler& ruler, int hertz) {
    const double x = std::floor(FrequencyX(hertz));
    ruler.ticks.push_back({x, ruler.lineY, ruler.lineY + 160, true});
    double offset = 180;
    std::string text = std::to_string(hertz);
    // Shifts the label left by an amount suited to its width: 5 moves by 100, 50 by 120, 100 by
    // 180. 2000 becomes "2 K" and keeps 180.
    if (hertz < 10) {
        offset = 100;
    } else if (hertz <= 50) {
        offset = 120;
    } else if (hertz >= 1000) {
        text = std::to_string(hertz / 1000) + " K";
    }
    ruler.labels.push_back({x - offset, kSpectrumBaseline + 400, text});
}

}  // namespace

// Logarithmic scale on which 440 Hz falls at 15900 and 1 Hz at about 93.6. hertz must be above 0.
double FrequencyX(double hertz) {
    return 15900 * std::log(hertz / kLowestReference) / std::log(440 / kLowestReference);
}

std::vector<SpectrumPoint> SpectrumCurve(const std::vector<double>& magnitudes, double sampleRate) {
    std::vector<SpectrumPoint> points;
    if (magnitudes.empty())
        return points;
    const double peak = *std::max_element(magnitudes.begin(), magnitudes.end());
    // The highest magnitude reaches kSpectrumTop; if none is above 0, the scale of 0 gives a flat
    // line on the baseline.
    const double scale = peak > 0 ? (kSpectrumBaseline - kSpectrumTop) / peak : 0;
    const double analysed = 2.0 * static_cast<double>(magnitudes.size());
    points.reserve(magnitudes.size());
    // Entry 0 stands for 0 Hz, which has no logarithm, so it is placed at x = 0 directly.
    points.push_back({0, kSpectrumBaseline - std::max(magnitudes[0], 0.0) * scale});
    for (size_t k = 1; k < magnitudes.size(); ++k) {
        // With 512 magnitudes at 8000 samples per second, entry 64 is 64 * 8000 / 1024 = 500 Hz.
        const double hertz = static_cast<double>(k) * sampleRate / analysed;
        points.push_back({FrequencyX(hertz), kSpectrumBaseline - magnitudes[k] * scale});
    }
    return points;
}

Ruler MakeRuler() {
    Ruler ruler;
    ruler.lineY = kSpectrumBaseline + 200;
    // Short ticks.
    AddTicks(ruler, 1, 50, 1, 60);
    AddTicks(ruler, 60, 500, 10, 60);
    AddTicks(ruler, 600, 5000, 100, 60);
    AddTicks(ruler, 6000, 50000, 1000, 60);
    // Medium ticks.
    AddTicks(ruler, 5, 50, 5, 120);
    // Longer ticks are added over shorter ones at the same x, so 50 Hz has several entries and the
    // longest shows.
    AddTicks(ruler, 50, 500, 50, 120);
    AddTicks(ruler, 500, 5000, 500, 120);
    AddTicks(ruler, 5000, 50000, 5000, 120);
    // Long ticks with their circles and labels.
    for (int hertz : {1, 5, 10, 20, 30, 40, 50, 100, 200, 300, 400, 500})
        AddLongTick(ruler, hertz);
    for (int hertz = 1000; hertz <= 5000; hertz += 1000)
        AddLongTick(ruler, hertz);
    for (int hertz = 10000; hertz <= 50000; hertz += 10000)
        AddLongTick(ruler, hertz);
    // The short ticks at 2, 3 and 4 Hz are labelled too.
    for (int hertz : {2, 3, 4}) {
        ruler.labels.push_back(
            {std::floor(FrequencyX(hertz)) - 100, kSpectrumBaseline + 280, std::to_string(hertz)});
    }
    return ruler;
}

}  // namespace virelo
