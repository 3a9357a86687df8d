#include "traces/channels_window.h"

#include <QCloseEvent>

#include "common/twips.h"
#include "common/window_flags.h"

namespace virelo {

ChannelsWindow::ChannelsWindow(QWidget* owner) : QWidget(owner, kToolWindow) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Virelo - Canali 3 e 4"));
    panel_ = new TracePanel(this);
    // The outer size includes the title bar and the borders.
    setFixedSize(TwipsToPixels(kWidthTwips, kHeightTwips) - QSize(8, 30));
}

void ChannelsWindow::placeUnder(const QWidget& owner, const QWidget* beside) {
    QRect frame = owner.frameGeometry();
    QPoint place(frame.left(), frame.top() + frame.height());
    if (beside != nullptr && beside->isVisible()) {
        QRect other = beside->frameGeometry();
        QRect mine(place, frameGeometry().size());
        if (mine.intersects(other))
            place.setX(other.right() + 1);
    }
    move(place);
}

void ChannelsWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closedByUser();
}

}  // namespace virelo
