#include "common/canvas.h"

#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace virelo {

Canvas::Canvas(QSize pixels, double scaleWidth, double scaleHeight, QColor back, QWidget* parent)
    : QWidget(parent), surface_(pixels, scaleWidth, scaleHeight, back) {
    setFixedSize(pixels);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // One repaint per burst of drawing calls, of the rectangle they changed.
    surface_.setOnDirty([this] {
        if (!updatePending_) {
            updatePending_ = true;
            QMetaObject::invokeMethod(this, &Canvas::flushDirty, Qt::QueuedConnection);
        }
    });
}

void Canvas::setPixelSize(QSize pixels) {
    setFixedSize(pixels);
    surface_.resize(pixels);
}

void Canvas::flushDirty() {
    updatePending_ = false;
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
