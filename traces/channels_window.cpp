#include "traces/channels_window.h"

#include <QCloseEvent>

#include "common/window_flags.h"

namespace virelo {

ChannelsWindow::ChannelsWindow(QWidget* owner) : QWidget(owner, kToolWindow) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Virelo - Canali 3 e 4"));
    panel_ = new TracePanel(this);
    // The window shows the whole picture, which is a little larger than the
    // nominal outer size of 13485 x 3495 twips: its bottom row, its border
    // and the "+1/-1" labels would be cut off there.
    setFixedSize(panel_->size());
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
