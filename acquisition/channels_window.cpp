/*
 * Builds the fixed-size window for the second pair of traces, whose single panel is a Qt child and
 * so is deleted with it.
 */
#include "acquisition/channels_window.h"

#include "common/twips.h"

namespace virelo {

ChannelsWindow::ChannelsWindow(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Virelo - Canali 3 e 4"));
    panel_ = new TracePanel(this);
    // The outer size includes the title bar and the borders.
    setFixedSize(TwipsToPixels(kWidthTwips, kHeightTwips) - QSize(8, 30));
}

void ChannelsWindow::placeUnder(const QWidget& owner) {
    QRect frame = owner.frameGeometry();
    // Top plus height is the first row below the owner's frame: top 100 and height 300 give 400,
    // where QRect::bottom() would give 399.
    move(frame.left(), frame.top() + frame.height());
}

}  // namespace virelo
