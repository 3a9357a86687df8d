#include "common/canvas_image.h"

#include <QFontMetrics>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace virelo {

CanvasImage::CanvasImage(QSize pixels, double scaleWidth, double scaleHeight, QColor back)
    : image_(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32),
      scaleWidth_(scaleWidth),
      scaleHeight_(scaleHeight),
      back_(back) {
    setScale(scaleWidth, scaleHeight);
    image_.fill(back_);
}

CanvasImage::~CanvasImage() {
    finishPainting();
}

void CanvasImage::resize(QSize pixels) {
    finishPainting();
    image_ = QImage(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    setScale(scaleWidth_, scaleHeight_);
    clear();
}

void CanvasImage::setScale(double width, double height) {
    scaleWidth_ = width;
    scaleHeight_ = height;
    // The whole scale spans the pixels, both edges included, so that a line
    // on the right or bottom edge of the scale is seen.
    xFactor_ = (image_.width() - 1) / width;
    yFactor_ = (image_.height() - 1) / height;
}

QPointF CanvasImage::toPixel(double x, double y) const {
    return {x * xFactor_, y * yFactor_};
}

namespace {

// std::lround (halves away from zero) without the library call, for the
// coordinates a picture meets; anything else goes to std::lround itself.
inline int RoundHalfAway(double value) {
    if (!(std::fabs(value) < 1e9))
        return static_cast<int>(std::lround(value));
    const int whole = static_cast<int>(value);               // towards zero
    const double rest = value - static_cast<double>(whole);  // exact
    if (rest >= 0.5)
        return whole + 1;
    if (rest <= -0.5)
        return whole - 1;
    return whole;
}

}  // namespace

QPoint CanvasImage::pixelAt(double x, double y) const {
    return {RoundHalfAway(x * xFactor_), RoundHalfAway(y * yFactor_)};
}

QPointF CanvasImage::toUser(QPointF pixel) const {
    return {pixel.x() / xFactor_, pixel.y() / yFactor_};
}

QPainter& CanvasImage::painter() {
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(&image_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
    }
    return *painter_;
}

void CanvasImage::finishPainting() {
    // The views first: they borrow the image's pixels.
    linePens_.clear();
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
}

void CanvasImage::markDirty(const QRect& rect) {
    QRect clipped = rect & image_.rect();
    if (clipped.isEmpty())
        return;
    bool wasClean = dirty_.isEmpty();
    dirty_ |= clipped;
    if (wasClean && onDirty_)
        onDirty_();
}

void CanvasImage::clear() {
    finishPainting();
    image_.fill(back_);
    markDirty(image_.rect());
}

void CanvasImage::line(double x1, double y1, double x2, double y2, QColor colour, int widthPx) {
    QPoint a = pixelAt(x1, y1);
    QPoint b = pixelAt(x2, y2);
    int width = std::max(widthPx, 1);
    linePainter(colour, width).drawLine(a, b);
    int grow = width / 2 + 1;
    markDirty(QRect(a, b).normalized().adjusted(-grow, -grow, grow, grow));
}

QPainter& CanvasImage::linePainter(QColor colour, int width) {
    const QRgb rgba = colour.rgba();
    for (const std::unique_ptr<LinePen>& pen : linePens_) {
        if (pen->rgba == rgba && pen->width == width)
            return *pen->painter;
    }
    // A drawing uses a handful of line colours; should one use more, the
    // oldest pen makes way.
    if (linePens_.size() == kLinePens)
        linePens_.erase(linePens_.begin());
    auto pen = std::make_unique<LinePen>();
    pen->rgba = rgba;
    pen->width = width;
    // bits() makes the pixels this canvas's own first, should a copy of the
    // image share them. Every painter draws at once into the pixels (none
    // keeps drawing back), so lines of several painters land in the order
    // they were asked for, as if one painter had changed its pen.
    pen->view = QImage(image_.bits(), image_.width(), image_.height(), image_.bytesPerLine(),
                       image_.format());
    pen->painter = std::make_unique<QPainter>(&pen->view);
    pen->painter->setRenderHint(QPainter::Antialiasing, false);
    QPen made(colour);
    made.setWidth(width == 1 ? 0 : width);  // 0: the one-pixel cosmetic pen
    made.setCapStyle(Qt::SquareCap);
    pen->painter->setPen(made);
    linePens_.push_back(std::move(pen));
    return *linePens_.back()->painter;
}

void CanvasImage::fillRect(double x1, double y1, double x2, double y2, QColor colour) {
    QPoint a = pixelAt(std::min(x1, x2), std::min(y1, y2));
    QPoint b = pixelAt(std::max(x1, x2), std::max(y1, y2));
    QRect rect(a, b);
    painter().fillRect(rect, colour);
    markDirty(rect);
}

void CanvasImage::text(double x, double y, const QString& text, const QFont& font, QColor colour) {
    QPainter& p = painter();
    p.setFont(font);
    p.setPen(colour);
    QFontMetrics metrics(font, &image_);  // the image's resolution, not the screen's
    QPoint topLeft = pixelAt(x, y);
    QRect box(topLeft, metrics.size(Qt::TextSingleLine, text));
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    markDirty(box);
}

const QImage& CanvasImage::image() {
    finishPainting();
    return image_;
}

QRect CanvasImage::takeDirty() {
    QRect dirty = dirty_;
    dirty_ = QRect();
    return dirty;
}

}  // namespace virelo
