/*
 * Draws the leaf with vector paths whose coordinates are fractions of the size, then builds the
 * icon by drawing it afresh at each size.
 */
#include "app/program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace virelo {

QPixmap LeafPicture(int size) {
    QPixmap picture(size, size);
    picture.fill(QColor(0, 64, 0));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath leaf;
    leaf.moveTo(size * 0.2, size * 0.8);
    leaf.cubicTo(size * 0.2, size * 0.3, size * 0.5, size * 0.15, size * 0.85, size * 0.15);
    leaf.cubicTo(size * 0.85, size * 0.5, size * 0.7, size * 0.8, size * 0.2, size * 0.8);
    p.setBrush(QColor(80, 190, 60));
    // The outline is a fiftieth of the size but at least 1.5 pixels: 256 gives 5.12, while 64
    // would give 1.28 and gets 1.5.
    p.setPen(QPen(QColor(20, 90, 20), std::max(1.5, size / 50.0)));
    p.drawPath(leaf);
    p.drawLine(QPointF(size * 0.2, size * 0.8), QPointF(size * 0.7, size * 0.3));
    return picture;
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(LeafPicture(size));
    return icon;
}

}  // namespace virelo
