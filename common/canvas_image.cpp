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

QPoint CanvasImage::pixelAt(double x, double y) const {
    QPointF p = toPixel(x, y);
    return {static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y()))};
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
    QPen pen(colour);
    pen.setWidth(width == 1 ? 0 : width);  // 0: the one-pixel cosmetic pen
    pen.setCapStyle(Qt::SquareCap);
    QPainter& p = painter();
    p.setPen(pen);
    p.drawLine(a, b);
    int grow = width / 2 + 1;
    markDirty(QRect(a, b).normalized().adjusted(-grow, -grow, grow, grow));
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
