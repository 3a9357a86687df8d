/*
 * Lays out a fixed-size dialog with an icon and a painted strip of traces at the top, the version
 * text between two sunken lines, and an OK button at the lower right. The constructor places
 * everything by pixel coordinates taken from the size it sets first, without a layout object. The
 * trace picture is painted once into a pixmap there, and the dialog owns its child widgets.
 */
#include "app/about_window.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <cmath>
#include <numbers>

#include "app/program_icon.h"
#include "app/version.h"
#include "common/dialogs.h"
#include "common/twips.h"

namespace virelo {
namespace {

// A strip of trace grid with a ripple and a tide running across it.
QPixmap TracePicture(int width, int height) {
    QPixmap picture(width, height);
    picture.fill(QColor(0, 64, 0));
    QPainter p(&picture);
    p.setPen(QColor(85, 99, 128));
    // The step is a quarter of the height, 12 pixels for a height of 48, in both directions, so
    // the cells are square. The height must be at least 4, or the step would be 0 and the loop
    // would not end.
    for (int x = 0; x < width; x += height / 4)
        p.drawLine(x, 0, x, height);
    for (int y = 0; y < height; y += height / 4)
        p.drawLine(0, y, width, y);
    // Switched on after the grid, so that only the curves are smoothed.
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath ripple, tide;
    for (int x = 0; x <= width; ++x) {
        double t = static_cast<double>(x) / width;
        // Pixel y grows downwards, so subtracting lifts the curve. Seven sine cycles span the
        // width, and the exponential lets them swell around t = 0.6 and fade elsewhere.
        double r = height / 2.0 -
                   height * 0.12 * std::sin(t * 14 * std::numbers::pi) *
                       std::exp(-std::pow((t - 0.6) * 4, 2)) -
                   height * 0.03 * std::sin(t * 60);
        // One full sine period about 0.7 of the height: for 48 pixels, y runs between 26.4 and
        // 40.8.
        double d = height * 0.7 + height * 0.15 * std::sin(t * 2 * std::numbers::pi);
        if (x == 0) {
            ripple.moveTo(x, r);
            tide.moveTo(x, d);
        } else {
            ripple.lineTo(x, r);
            tide.lineTo(x, d);
        }
    }
    p.setPen(QPen(QColor(255, 255, 0), 1.5));
    p.drawPath(ripple);
    p.setPen(QPen(Qt::white, 1.5));
    p.drawPath(tide);
    return picture;
}

QFrame* Separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

AboutWindow::AboutWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Informazioni su ") + ProgramTitle());
    // Must come before width() and height() are read, since the positions below derive from them.
    setFixedSize(TwipsToPixels(kWidthTwips, kHeightTwips) - QSize(8, 30));
    const int w = width();

    auto* small = new QLabel(this);
    small->setPixmap(LeafPicture(48));
    small->setGeometry(12, 12, 48, 48);
    auto* wide = new QLabel(this);
    // 84 is the 72 pixels to the left (margin 12, icon 48, gap 12) plus a right margin of 12.
    wide->setPixmap(TracePicture(w - 84, 48));
    wide->setGeometry(72, 12, w - 84, 48);

    Separator(this)->setGeometry(12, 70, w - 24, 4);
    auto* label = new QLabel(VersionTitle(), this);
    label->setObjectName(QStringLiteral("Label1"));
    QFont bold = label->font();
    bold.setBold(true);
    bold.setPointSizeF(9.75);
    label->setFont(bold);
    label->setWordWrap(true);
    label->setGeometry(12, 80, w - 24, 40);
    Separator(this)->setGeometry(12, 124, w - 24, 4);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);  // Enter closes; Escape closes too (QDialog's reject)
    ok->setGeometry(w - 96, height() - 34, 84, 26);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace virelo
