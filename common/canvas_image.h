#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace virelo {

// A drawing surface that keeps its drawing until it is cleared: a QImage
// with a user scale (width x height units, origin at the top left, y down).
// Line widths are in pixels, whatever the scale. Every call widens the dirty
// rectangle; whoever shows the image takes it and repaints only that part.
// No window needed: tests draw on it and read its pixels.
class CanvasImage {
  public:
    CanvasImage(QSize pixels, double scaleWidth, double scaleHeight, QColor back);
    ~CanvasImage();
    CanvasImage(const CanvasImage&) = delete;
    CanvasImage& operator=(const CanvasImage&) = delete;

    // A new pixel size clears the drawing.
    void resize(QSize pixels);
    void setScale(double width, double height);

    double scaleWidth() const { return scaleWidth_; }
    double scaleHeight() const { return scaleHeight_; }

    // User units to pixel coordinates: 0 to the first pixel, the scale's
    // width or height to the last one.
    QPointF toPixel(double x, double y) const;
    // The pixel nearest to a user point.
    QPoint pixelAt(double x, double y) const;
    // Pixel coordinates (of a click, say) to user units.
    QPointF toUser(QPointF pixel) const;

    void clear();
    void line(double x1, double y1, double x2, double y2, QColor colour, int widthPx);
    void fillRect(double x1, double y1, double x2, double y2, QColor colour);
    // Text with its top-left corner at (x, y).
    void text(double x, double y, const QString& text, const QFont& font, QColor colour);

    // The drawing so far.
    const QImage& image();
    // The pixels changed since the last call, and forget them.
    QRect takeDirty();
    // Called whenever the dirty rectangle goes from empty to not empty.
    void setOnDirty(std::function<void()> callback) { onDirty_ = std::move(callback); }

  private:
    // Lines of one pen: a painter that keeps that pen, on a view of the
    // same pixels. A painter that changes its pen for every line spends
    // more on the change than on the line; the traces alternate colours.
    struct LinePen {
        QRgb rgba = 0;
        int width = 0;
        QImage view;                        // the image's pixels, not a copy of them
        std::unique_ptr<QPainter> painter;  // ends before its view goes
    };

    QPainter& painter();
    QPainter& linePainter(QColor colour, int width);
    void finishPainting();
    void markDirty(const QRect& rect);

    static constexpr size_t kLinePens = 8;
    std::vector<std::unique_ptr<LinePen>>
        linePens_;  // held in place: a painter keeps its view's address
    QImage image_;
    std::unique_ptr<QPainter> painter_;
    double scaleWidth_;
    double scaleHeight_;
    double xFactor_ = 1;
    double yFactor_ = 1;
    QColor back_;
    QRect dirty_;
    std::function<void()> onDirty_;
};

}  // namespace virelo
