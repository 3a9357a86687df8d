#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include "common/canvas_image.h"

namespace virelo {

// A picture box: a widget that shows a CanvasImage and repaints only the
// part that drawing changed. The image keeps its drawing while the widget is
// covered or hidden. A click reports where it fell, in user units.
class Canvas : public QWidget {
    Q_OBJECT
  public:
    Canvas(QSize pixels, double scaleWidth, double scaleHeight, QColor back,
           QWidget* parent = nullptr);

    CanvasImage& surface() { return surface_; }
    // Gives the widget and its drawing a new pixel size (which clears it).
    void setPixelSize(QSize pixels);

  signals:
    void clicked(QPointF userPoint);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void flushDirty();

    // The time between two repaints, at the least: a screen refresh.
    static constexpr qint64 kRefreshMs = 16;

    CanvasImage surface_;
    QTimer flush_;
    QElapsedTimer sinceFlush_;
};

}  // namespace virelo
