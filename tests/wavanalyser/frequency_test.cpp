// The analyser's frequency axis, curve, ruler and mouse readout.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "wavanalyser/frequency_geometry.h"
#include "wavanalyser/pitch_readout.h"
#include "wavanalyser/real_fft.h"

namespace virelo::testing {
namespace {

// Checks the arithmetic that ties frequencies to horizontal positions, without any window.
// FrequencyX places 440 Hz at 15900 and gives each octave 1800 units, so a semitone is 150. The
// spectrum curve and the ruler are checked against that same axis, while ReadPitch goes the other
// way, from a position to a pitch and a note name. A change to the axis therefore shows up in the
// expected values of all three.
TEST(FrequencyAxis, EighteenHundredTwipsPerOctave) {
    EXPECT_NEAR(FrequencyX(440), 15900, 1e-9);
    EXPECT_NEAR(FrequencyX(880) - FrequencyX(440), 1800, 1e-3);
    EXPECT_NEAR(FrequencyX(440 * std::pow(2.0, 1.0 / 12)) - 15900, 150, 1e-3);
    EXPECT_NEAR(FrequencyX(1000), 15900 + 1800 * std::log2(1000.0 / 440), 1e-3);
    EXPECT_NEAR(FrequencyX(1000), 18032, 1);
}

TEST(SpectrumCurve, AToneReachesTheTopAtItsFrequency) {
    // 1024 samples at 8000 Hz hold exactly 128 cycles of 1000 Hz, so the tone falls wholly into
    // point 128 and its neighbour 127 stays on the baseline.
    std::vector<double> x(1024);
    for (size_t j = 0; j < x.size(); ++j)
        x[j] = 30 * std::sin(2 * M_PI * 1000 * static_cast<double>(j) / 8000);
    RealFFT(x);
    const std::vector<SpectrumPoint> curve = SpectrumCurve(SpectrumMagnitudes(x), 8000);
    ASSERT_EQ(curve.size(), 512u) << "511 segments after the first point";
    EXPECT_EQ(curve[0].x, 0);
    // y grows downwards, so the highest point of the curve has the smallest y.
    const auto top =
        std::min_element(curve.begin(), curve.end(), [](auto& a, auto& b) { return a.y < b.y; });
    EXPECT_EQ(top - curve.begin(), 128);
    EXPECT_NEAR(top->x, 18032, 1);
    EXPECT_DOUBLE_EQ(top->y, kSpectrumHeight / 8);
    EXPECT_NEAR(curve[127].y, kSpectrumBaseline, 1e-3);
}

TEST(SpectrumCurve, SilenceLiesOnTheBaseline) {
    const std::vector<SpectrumPoint> curve = SpectrumCurve(std::vector<double>(16, 0.0), 8000);
    ASSERT_EQ(curve.size(), 16u);
    for (const SpectrumPoint& p : curve)
        EXPECT_EQ(p.y, kSpectrumBaseline);
}

TEST(Ruler, TicksCirclesAndLabels) {
    const Ruler ruler = MakeRuler();
    const double y0 = kSpectrumBaseline;
    EXPECT_EQ(ruler.lineY, y0 + 200);
    std::map<double, int> byLength;
    int circles = 0;
    for (const RulerTick& t : ruler.ticks) {
        EXPECT_EQ(t.x, std::floor(t.x));
        EXPECT_GE(t.x, 0);
        EXPECT_LE(t.x, kSpectrumWidth);
        EXPECT_EQ(t.yTop, y0 + 200);
        ++byLength[t.yBottom - t.yTop];
        circles += t.circle ? 1 : 0;
    }
    EXPECT_EQ(byLength[60], 50 + 45 + 45 + 45);  // 1..50, 60..500, 600..5000, 6000..50000
    EXPECT_EQ(byLength[120], 10 + 10 + 10 + 10);
    EXPECT_EQ(byLength[160], 22);
    EXPECT_EQ(circles, 22);

    std::map<std::string, std::pair<double, double>> labels;
    // Keyed by text, so two labels with the same text would merge and the count of 25 would fall
    // short.
    for (const RulerLabel& l : ruler.labels)
        labels[l.text] = {l.x, l.y};
    EXPECT_EQ(labels.size(), 25u);
    // Ticks stand at whole positions, so the expected label places are rounded down too before the
    // shift to the left.
    const auto at = [](double hertz) { return std::floor(FrequencyX(hertz)); };
    EXPECT_EQ(labels["1"], std::make_pair(at(1) - 100, y0 + 400));
    EXPECT_EQ(labels["3"], std::make_pair(at(3) - 100, y0 + 280));
    EXPECT_EQ(labels["20"], std::make_pair(at(20) - 120, y0 + 400));
    EXPECT_EQ(labels["400"], std::make_pair(at(400) - 180, y0 + 400));
    EXPECT_EQ(labels["1 K"], std::make_pair(at(1000) - 180, y0 + 400));
    EXPECT_EQ(labels["50 K"], std::make_pair(at(50000) - 180, y0 + 400));
    EXPECT_EQ(labels.count("6 K"), 0u);
}

TEST(PitchReadout, NotesOctavesAndTheExactSemitone) {
    struct Case {
        double x;
        double pitch;
        const char* note;
        int octave;
        bool blue;
    };
    // At 150 units to a semitone, 15975 lies half a semitone above A and already reads as A sharp,
    // while 15825, half below, still reads as A: halves round up. The octave number changes at C,
    // so 16350, three semitones above A 4, is C 5. Position 0 is exactly 106 semitones below 440
    // Hz, hence a B on a semitone.
    const Case cases[] = {
        {15900, 440, "(A)", 4, true},
        {15915, 442.549, "(A)", 4, false},
        {15975, 452.893, "(A #)   or   (B b)", 4, false},
        {14100, 220, "(A)", 3, true},
        {16350, 523.251, "(C)", 5, true},
        {17700, 880, "(A)", 5, true},
        {15810, 425.012, "(G #)   or   (A b)", 4, false},
        {15825, 427.474, "(A)", 4, false},
        {15907, 440, "(A)", 4, true},  // 0.47 tenths rounds to 0
        {0, 0.965, "(B)", -5, true},
    };
    for (const Case& c : cases) {
        const PitchReadout r = ReadPitch(c.x);
        EXPECT_NEAR(r.pitch, c.pitch, 1e-3 + 1e-9) << c.x;
        EXPECT_STREQ(r.note, c.note) << c.x;
        EXPECT_EQ(r.octave, c.octave) << c.x;
        EXPECT_EQ(r.onSemitone, c.blue) << c.x;
    }
    // Compared exactly, because the pitch is given rounded to three decimals.
    EXPECT_EQ(ReadPitch(15915).pitch, 442.549);
    EXPECT_EQ(ReadPitch(14100).pitch, 220);
}

}  // namespace
}  // namespace virelo::testing
