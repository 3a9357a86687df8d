/*
 * Draws a waveform in layers, in twips. The guides take their positions from the picture's current
 * scale, so the scale must be set first, and the trace goes over them. The tick marks go on a
 * different canvas, the one that holds the picture.
 */
#include "wavanalyser/waveform_drawing.h"

#include <QFont>
#include <QGuiApplication>

namespace virelo {

void DrawWaveGuides(CanvasImage& picture, QColor ink, QColor guide, const QString& name) {
    const double width = picture.scaleWidth();
    const double height = picture.scaleHeight();
    const double mid = height / 2;
    picture.line(0, mid, width, mid, ink, 1);
    // With a height of 2480 the guides lie at 310 and 2170.
    picture.line(0, mid - 3 * height / 8, width, mid - 3 * height / 8, guide, 1);
    picture.line(0, mid + 3 * height / 8, width, mid + 3 * height / 8, guide, 1);
    if (!name.isEmpty()) {
        QFont font = QGuiApplication::font();
        font.setPointSize(8);
        picture.text(30, 0, name, font, ink);
    }
}

void DrawTrace(CanvasImage& picture, const WaveformTrace& trace, int channel, QColor ink) {
    const auto& points = trace.channels[static_cast<size_t>(channel)];
    if (points.empty())
        return;
    if (trace.columns) {
        for (const TracePoint& p : points)
            picture.fillRect(p.x, p.yTop, p.x, p.yBottom, ink);
        return;
    }
    // A trace of one frame has no segment to draw, so the first point is plotted by itself.
    picture.fillRect(points[0].x, points[0].yTop, points[0].x, points[0].yTop, ink);
    for (size_t i = 1; i < points.size(); ++i)
        picture.line(points[i - 1].x, points[i - 1].yTop, points[i].x, points[i].yTop, ink, 1);
}

void DrawWaveTickMarks(CanvasImage& holder, double waveTop, QColor ink) {
    for (int i = 1; i <= 100; ++i) {
        const double x = 100.0 * i;
        holder.line(x, waveTop - 100, x, waveTop, ink, 1);
    }
}

}  // namespace virelo
