/*
 * Draws a round knob with notches and a light at its value, and leaves the turning to QDial except
 * for presses near the middle. Painting derives its geometry from the widget's current size and
 * range, so a resize or a new range needs no stored state to be updated. The one state kept
 * between mouse events is whether the press began near the centre, which decides who handles the
 * moves and the release.
 */
#include "annotations/knob_dial.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace virelo {
namespace {

constexpr double kFirstAngle = 240.0;  // the lowest position, 8 o'clock
constexpr double kSweep = 300.0;       // clockwise to 4 o'clock
constexpr double kNotchLength = 4.0;
constexpr double kLedRadius = 3.5;

// Angles run counterclockwise from the right, as in mathematics. The sine is subtracted because a
// widget's y grows downwards.
QPointF OnCircle(QPointF centre, double radius, double degrees) {
    double radians = qDegreesToRadians(degrees);
    return {centre.x() + radius * std::cos(radians), centre.y() - radius * std::sin(radians)};
}

}  // namespace

KnobDial::KnobDial(QColor dialColour, QColor ledColour, QWidget* parent)
    : QDial(parent), dialColour_(dialColour), ledColour_(ledColour) {
    setNotchesVisible(true);
    setWrapping(false);
    setSingleStep(1);
    setPageStep(1);
    // Focus by click, Tab and the wheel, so that the arrow keys turn the
    // knob the user last touched.
    setFocusPolicy(Qt::WheelFocus);
}

QPointF KnobDial::centre() const {
    return {width() / 2.0, height() / 2.0};
}

double KnobDial::outerRadius() const {
    return std::min(width(), height()) / 2.0 - 1.0;
}

double KnobDial::faceRadius() const {
    return outerRadius() - kNotchLength - 2.0;
}

// With a range of 0 to 11, value 0 gives 240 degrees and value 11 gives 240 - 300 = -60. A range
// of a single value returns the first angle, which avoids dividing by zero.
double KnobDial::angleOf(int value) const {
    if (maximum() <= minimum())
        return kFirstAngle;
    double share = static_cast<double>(value - minimum()) / (maximum() - minimum());
    return kFirstAngle - kSweep * share;
}

void KnobDial::mousePressEvent(QMouseEvent* event) {
    const QPointF offset = event->position() - centre();
    // Near the centre a tiny movement swings the pointer's direction widely, so a press there only
    // takes the focus. In a 60 by 60 widget the outer radius is 29 and the face 23, so this covers
    // presses closer than 11.5 pixels.
    pressedAtCentre_ = std::hypot(offset.x(), offset.y()) < faceRadius() / 2;
    if (!pressedAtCentre_) {
        QDial::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

// QDial reads the pointer's direction on moves and on the release too.
void KnobDial::mouseMoveEvent(QMouseEvent* event) {
    // Goes by where the press began, not where the pointer is now, so a drag from the middle out
    // to the rim still leaves the value alone.
    if (pressedAtCentre_)
        event->accept();
    else
        QDial::mouseMoveEvent(event);
}

void KnobDial::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressedAtCentre_) {
        QDial::mouseReleaseEvent(event);
        return;
    }
    pressedAtCentre_ = false;
    event->accept();
}

QPointF KnobDial::ledCentre() const {
    return OnCircle(centre(), faceRadius() - kLedRadius - 2.0, angleOf(value()));
}

void KnobDial::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF middle = centre();
    const double outer = outerRadius();

    QPen notchPen(isEnabled() ? QColor(Qt::black) : QColor(Qt::gray), 1.0);
    painter.setPen(notchPen);
    for (int value = minimum(); value <= maximum(); ++value) {
        double angle = angleOf(value);
        painter.drawLine(OnCircle(middle, outer, angle),
                         OnCircle(middle, outer - kNotchLength, angle));
    }

    // The face is painted before the light, which lies within it and would otherwise be covered.
    const double face = faceRadius();
    painter.setPen(QPen(dialColour_.darker(170), 1.0));
    painter.setBrush(dialColour_);
    painter.drawEllipse(middle, face, face);

    painter.setPen(Qt::NoPen);
    painter.setBrush(ledColour_);
    painter.drawEllipse(ledCentre(), kLedRadius, kLedRadius);

    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.0, Qt::DotLine));
        painter.drawEllipse(middle, face + 1.5, face + 1.5);
    }
}

}  // namespace virelo
