/*
 * Paints the spectrum curve and its frequency ruler onto a canvas, using positions already worked
 * out by the geometry code. The ruler is rebuilt by MakeRuler on each call and drawn after the
 * curve, so it lies on top.
 */
#include "wavanalyser/frequency_drawing.h"

#include <QFont>
#include <QGuiApplication>
#include <cmath>

#include "common/vb_colour.h"

namespace virelo {
namespace {

// Approximates the circle by 12 straight sides of 30 degrees each; the last side ends at the full
// turn, closing the outline.
void Circle(CanvasImage& picture, double cx, double cy, double radius, QColor ink) {
    constexpr int kSides = 12;
    for (int i = 0; i < kSides; ++i) {
        const double a1 = 2 * M_PI * i / kSides;
        const double a2 = 2 * M_PI * (i + 1) / kSides;
        picture.line(cx + radius * std::cos(a1), cy + radius * std::sin(a1),
                     cx + radius * std::cos(a2), cy + radius * std::sin(a2), ink, 1);
    }
}

}  // namespace

void DrawSpectrumPicture(CanvasImage& picture, const std::vector<SpectrumPoint>& curve,
                         QColor ink) {
    picture.clear();
    picture.line(0, kSpectrumBaseline, kSpectrumWidth, kSpectrumBaseline,
                 FromVbColour(vbcolour::kBlack), 1);
    if (!curve.empty()) {
        const QColor green = FromVbColour(vbcolour::kGreen);
        // Marks the first point by itself, since the loop joins pairs and would draw nothing for a
        // curve of one point.
        picture.fillRect(curve[0].x, curve[0].y, curve[0].x, curve[0].y, green);
        for (size_t i = 1; i < curve.size(); ++i)
            picture.line(curve[i - 1].x, curve[i - 1].y, curve[i].x, curve[i].y, green, 1);
    }
    const Ruler ruler = MakeRuler();
    picture.line(0, ruler.lineY, kSpectrumWidth, ruler.lineY, ink, 1);
    for (const RulerTick& tick : ruler.ticks) {
        // Ticks hang down from the ruler line, and a circle is centred on the lower end.
        picture.line(tick.x, tick.yTop, tick.x, tick.yBottom, ink, 1);
        if (tick.circle)
            Circle(picture, tick.x, tick.yBottom, 20, ink);
    }
    QFont font = QGuiApplication::font();
    font.setPointSize(8);
    for (const RulerLabel& label : ruler.labels)
        picture.text(label.x, label.y, QString::fromStdString(label.text), font, ink);
}

}  // namespace virelo
