#include "common/canvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace virelo {

Canvas::Canvas(QSize pixels, double scaleWidth, double scaleHeight, QColor back, QWidget* parent)
    : QWidget(parent), surface_(pixels, scaleWidth, scaleHeight, back) {
    setFixedSize(pixels);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // One repaint per burst of drawing calls, of the rectangle they changed,
    // and no more than one per screen refresh however fast the drawing goes.
    flush_.setSingleShot(true);
    connect(&flush_, &QTimer::timeout, this, &Canvas::flushDirty);
    surface_.setOnDirty([this] {
        if (!flush_.isActive()) {
            qint64 since = sinceFlush_.isValid() ? sinceFlush_.elapsed() : kRefreshMs;
            flush_.start(static_cast<int>(std::max<qint64>(0, kRefreshMs - since)));
        }
    });
}

void Canvas::setPixelSize(QSize pixels) {
    setFixedSize(pixels);
    surface_.resize(pixels);
}

void Canvas::flushDirty() {
    sinceFlush_.start();
    QRect dirty = surface_.takeDirty();
    if (!dirty.isEmpty())
        update(dirty);
}

void Canvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.drawImage(event->rect(), surface_.image(), event->rect());
}

void Canvas::mousePressEvent(QMouseEvent* event) {
    // The click is this picture's own; the picture around it does not see it.
    event->accept();
    if (event->button() == Qt::LeftButton) {
        emit clicked(surface_.toUser(event->position()));
    }
}

}  // namespace virelo
