/*
 * Builds the please-wait window once and then shows or hides it by a count of the operations that
 * need it. Showing raises the count and hiding lowers it, so overlapping callers can finish in any
 * order.
 */
#include "common/wait_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "common/dialogs.h"
#include "common/twips.h"

namespace virelo {

WaitWindow::WaitWindow(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frm_wait"));
    setWindowTitle(ProgramTitle());
    setStyleSheet(QStringLiteral("QWidget#frm_wait { background-color: rgb(0,128,0); }"));
    setAttribute(Qt::WA_StyledBackground, true);
    text_ = new QLabel(QString::fromLatin1(kText), this);
    text_->setObjectName(QStringLiteral("Label1"));
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(18);
    text_->setFont(font);
    text_->setStyleSheet(QStringLiteral("color: rgb(255,255,0); background: transparent;"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(text_);
    setFixedSize(TwipsToPixels(6600), TwipsToPixels(1200));
}

void WaitWindow::showWaiting(const QString& caption) {
    setWindowTitle(caption.isEmpty() ? ProgramTitle() : caption);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        // Centred again at each showing, within the screen area that panels leave free.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    ++shown_;
    show();
    raise();
    // Paints now rather than at the next pass of the event loop, which a long operation would hold
    // up.
    repaint();
}

void WaitWindow::hideWaiting() {
    // The count stops at zero, so a surplus hide cannot cancel out a later showing.
    if (shown_ > 0)
        --shown_;
    if (shown_ == 0)
        hide();
}

}  // namespace virelo
