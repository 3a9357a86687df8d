// The band graph: its bars as numbers, then as pixels, and its windows.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "analysis/band_graph.h"
#include "analysis/band_graph_window.h"
#include "common/vb_colour.h"

namespace virelo {
namespace {

// Checks the band graph first as bar geometry and colours in numbers, then as pixels on a canvas,
// and last through the buttons and labels of its windows. The helper builds a spectrum with one
// chosen value in bin j, counted from 1 and stored in fixed-point units, for the height test and
// the tall-bar test. The drawing tests rely on the layout the number tests pin down: bar j stands
// at x = 11 · j, and y grows downwards from 0 to the base line at 5.175.
BandSpectrum WithValue(int j, double value) {
    BandSpectrum spectrum;
    spectrum.units[static_cast<size_t>(j - 1)] = static_cast<int64_t>(value * kFixedPointScale);
    return spectrum;
}

// A bar rises s / 20 from the base line, and one taller than a single unit has its top multiplied
// by 0.95. For s = 40 the top is 5.175 - 2 = 3.175, then 3.01625. At 103.5 the height is the whole
// 5.175, and larger values stop at the same edge.
TEST(BandBars, HeightsAndTheFivePercentRaise) {
    struct Case {
        double s;
        double top;
    };
    const Case cases[] = {
        {0, 5.175},         // no height
        {20, 4.175},        // exactly one unit: not raised
        {20.01, 3.965775},  // 4.1745 raised by 5%
        {40, 3.01625},      // 3.175 raised by 5%
        {103.5, 0},         // reaches the upper edge
        {9546.09, 0},       // never above it
    };
    for (const Case& c : cases) {
        auto bars = ComputeBandBars(WithValue(3, c.s), 100, kBandGraphHeight);
        ASSERT_EQ(bars.size(), 100u);
        EXPECT_DOUBLE_EQ(bars[2].bottom, 5.175) << c.s;
        EXPECT_NEAR(bars[2].top, c.top, 1e-9) << c.s;
        // Index 2 holds bin 3, hence 33 = 11 · 3.
        EXPECT_DOUBLE_EQ(bars[2].x, 33);
    }
}

TEST(BandBars, ColoursFollowTheBands) {
    auto bars = ComputeBandBars(BandSpectrum{}, 256, kBandGraphHeight);
    // The pairs 13/14 and 42/43 hold a band edge from both sides, so an edge shifted by one bin
    // fails here.
    const std::pair<int, uint32_t> expected[] = {
        {1, 0xFFFFFF},   {13, 0xFFFFFF},  {14, 0x0000FF},  {27, 0x00FF00},
        {42, 0x00FF00},  {43, 0xFF00FF},  {81, 0x008000},  {116, 0x00FFFF},
        {148, 0x800080}, {193, 0xFF0000}, {256, 0xFF0000},
    };
    for (auto [bin, colour] : expected) {
        EXPECT_EQ(bars[static_cast<size_t>(bin - 1)].colour, colour) << "bin " << bin;
    }
}

TEST(BandGraphDrawing, AQuietBlockShowsOnlyTheLabel) {
    // The canvas is given a grey whose blue part is 128, so any of it left after the reset and the
    // drawing would be counted as a foreign pixel below.
    CanvasImage picture(QSize(266, 152), kBandGraphInitialWidth, kBandGraphHeight,
                        FromVbColour(0x808080));
    ResetBandGraph(picture);
    EXPECT_EQ(picture.scaleWidth(), kBandGraphStartWidth);
    DrawBandGraph(picture, BandSpectrum{}, 100, 1);
    const QImage& image = picture.image();
    int yellow = 0, other = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 1; x < image.width(); ++x) {
            QColor c = QColor::fromRgb(image.pixel(x, y));
            if (c == Qt::black)
                continue;
            // Smoothed text has darker shades of yellow at its edges, so the test asks for red
            // close to green and little blue instead of one exact colour.
            bool yellowish = std::abs(c.red() - c.green()) < 40 && c.blue() < 60;
            if (yellowish) {
                ++yellow;
            } else {
                ++other;  // no zero-height bar draws a dot, not even on the last row
            }
        }
    }
    EXPECT_GT(yellow, 10) << "the label \"Increspature\"";
    EXPECT_EQ(other, 0);
}

TEST(BandGraphDrawing, ATallBinIsABarInItsBandColour) {
    CanvasImage picture(QSize(266, 152), kBandGraphStartWidth, kBandGraphHeight, Qt::gray);
    // 150 / 20 = 7.5 is more than the full height, so the bar reaches from the base line to the
    // upper edge and surely covers y = 2.5.
    DrawBandGraph(picture, WithValue(15, 150), 100, 2);
    QPoint middle = picture.pixelAt(11 * 15, 2.5);
    EXPECT_EQ(picture.image().pixel(middle), FromVbColour(0x0000FF).rgb());
    // Six units to the right is past the midpoint (5.5) to bar 16, which has no height, so the
    // background must show.
    QPoint beside = picture.pixelAt(11 * 15 + 6, 2.5);
    EXPECT_EQ(picture.image().pixel(beside), QColor(Qt::black).rgb());
}

TEST(BandGraphWindow, ButtonsStepTheBarWidthBetweenOneAndFour) {
    BandGraphWindow window(nullptr);
    EXPECT_EQ(window.windowTitle(), "Fft ");
    auto* plus = window.findChild<QPushButton*>("cmdavanti");
    auto* minus = window.findChild<QPushButton*>("cmdindietro");
    ASSERT_TRUE(plus && minus);
    // Going from 1 to 4 takes three clicks; five also show that further clicks leave the width at
    // its limit, here and on the way down.
    for (int i = 0; i < 5; ++i)
        plus->click();
    EXPECT_EQ(window.barWidth(), 4);
    for (int i = 0; i < 5; ++i)
        minus->click();
    EXPECT_EQ(window.barWidth(), 1);

    window.findChild<QPushButton*>("cmd_colori_legenda")->click();
    ASSERT_NE(window.legend(), nullptr);
    EXPECT_EQ(window.legend()->windowTitle(), "Legenda Colori");
    const char* texts[] = {"delta 1-4Hz",   "theta 4-8Hz",    "alfa 8-12Hz",  "beta1 12-25Hz",
                           "beta2 25-36Hz", "gamma1 36-46Hz", "gamma2 46-60", "gamma3 60-80Hz"};
    // Starting at -1 lets the first label stand at y = 0; after that each label must lie strictly
    // below the one before.
    int previousTop = -1;
    for (int i = 0; i < 8; ++i) {
        auto* label = window.legend()->findChild<QLabel*>(QStringLiteral("Label1(%1)").arg(i));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), texts[i]);
        EXPECT_GT(label->y(), previousTop);
        previousTop = label->y();
    }
    window.findChild<QPushButton*>("cmd_exit")->click();
    EXPECT_FALSE(window.isVisible());
}

TEST(LegendWindow, EveryBandsTextFitsItsBarAndStandsOut) {
    LegendWindow legend(nullptr);
    for (size_t i = 0; i < kFrequencyBands.size(); ++i) {
        auto* label = legend.findChild<QLabel*>(QStringLiteral("Label1(%1)").arg(i));
        ASSERT_NE(label, nullptr);
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        EXPECT_LE(label->geometry().right(), legend.width());
        // At least the 4.5:1 contrast of readable text.
        QColor back = FromVbColour(kFrequencyBands[i].colour);
        QColor text = ContrastingText(back);
        auto luminance = [](const QColor& c) {
            auto channel = [](int v) {
                double x = v / 255.0;
                // The usual sRGB linearisation: channel values up to 10 take the straight part (10
                // / 255 = 0.0392), higher ones the power curve.
                return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) +
                   0.0722 * channel(c.blue());
        };
        double a = luminance(back), b = luminance(text);
        // The lighter colour goes on top, so the ratio is at least 1 whichever of the two is the
        // text; black on white gives 1.05 / 0.05 = 21.
        double contrast = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
        EXPECT_GE(contrast, 4.5) << label->text().toStdString();
    }
}

}  // namespace
}  // namespace virelo
