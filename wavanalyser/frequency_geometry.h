#pragma once

#include <string>
#include <vector>

namespace virelo {

// The frequency analyser's picture, in twips: 29500 wide, 4960 high.
constexpr double kSpectrumWidth = 29500;
constexpr double kSpectrumHeight = 4960;

// The baseline of the curve (2H/3 - 500) and the top the highest
// magnitude reaches (H/8).
constexpr double kSpectrumBaseline = 2 * kSpectrumHeight / 3 - 500;
constexpr double kSpectrumTop = kSpectrumHeight / 8;

// The logarithmic frequency axis: 1800 twips per octave, 440 Hz at 15900.
double FrequencyX(double hertz);

struct SpectrumPoint {
    double x = 0;
    double y = 0;
};

// The curve of the magnitudes M(1..n) of an N-point analysis (N = 2n) at
// sample rate fs: M(1) at x = 0, then M(k + 1) at the x of k * fs / N, the
// largest magnitude reaching the top. When every magnitude is 0 the curve
// lies on the baseline.
std::vector<SpectrumPoint> SpectrumCurve(const std::vector<double>& magnitudes, double sampleRate);

struct RulerTick {
    double x = 0;  // whole twips
    double yTop = 0;
    double yBottom = 0;
    bool circle = false;  // a small circle (radius 20) at the lower end
};

struct RulerLabel {
    double x = 0;  // top-left corner
    double y = 0;
    std::string text;
};

struct Ruler {
    double lineY = 0;  // the ruler's line across the picture
    std::vector<RulerTick> ticks;
    std::vector<RulerLabel> labels;
};

// The frequency ruler under the baseline: short, medium and long ticks from
// 1 Hz to 50 kHz and the labels of the long ones (and of 2, 3 and 4 Hz).
Ruler MakeRuler();

}  // namespace virelo
