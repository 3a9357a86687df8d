/*
 * Draws a label's text shortened to the present width, worked out afresh at each paint, so text()
 * keeps the whole and a resize needs no bookkeeping.
 */
#include "common/elided_label.h"

#include <QPainter>
#include <QStyle>

namespace virelo {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {}

QString ElidedLabel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const {
    // Room for the ellipsis alone; the layout gives it what it can.
    const QMargins margins = contentsMargins();
    // QLabel's own minimum width would hold the whole text and keep a layout from narrowing the
    // label.
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) + margins.left() + margins.right(),
            QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(),
                          isEnabled(), shownText(), foregroundRole());
}

}  // namespace virelo
