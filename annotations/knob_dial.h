#pragma once

#include <QColor>
#include <QDial>

namespace virelo {

// A rotary knob with whole-number positions: QDial's behaviour (drag,
// wheel, arrow and page keys, valueChanged), drawn as a round knob in its
// dial colour with a notch for every position and an LED dot in its LED
// colour that points at the position. The positions run clockwise over 300
// degrees, from 8 o'clock for the lowest to 4 o'clock for the highest, as
// QDial reads a click. A click near the centre, where no direction can be
// read, only takes the keyboard focus: the value stays.
class KnobDial : public QDial {
    Q_OBJECT
  public:
    KnobDial(QColor dialColour, QColor ledColour, QWidget* parent = nullptr);

    QColor dialColour() const { return dialColour_; }
    QColor ledColour() const { return ledColour_; }
    // Where the LED dot is drawn for the current value, in widget pixels.
    QPointF ledCentre() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // The knob's centre and radii, from the widget's size.
    QPointF centre() const;
    double outerRadius() const;
    double faceRadius() const;
    // The angle of a value, in degrees counter-clockwise from 3 o'clock.
    double angleOf(int value) const;

    QColor dialColour_;
    QColor ledColour_;
    bool pressedAtCentre_ = false;
};

}  // namespace virelo
