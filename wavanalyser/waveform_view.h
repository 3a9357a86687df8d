#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <optional>

#include "common/canvas_image.h"
#include "wavanalyser/view_selection.h"
#include "wavanalyser/waveform_trace.h"

namespace virelo {

// The colours of one channel's view: the picture, the selection over it,
// the guide lines, the play line outside and inside the selection.
struct WaveformColours {
    QColor back;
    QColor ink;
    QColor highlightBack;
    QColor highlightInk;
    QColor guide;
    QColor line = Qt::black;
    QColor highlightLine;
};

// One channel of the waveform viewer. The trace is drawn once, into a
// picture and into its highlighted twin, whenever a stretch of the file is
// shown; painting puts the picture up, the highlighted twin inside the
// selection strip, and the play line over both. Coordinates are twips
// across the picture (kWavePictureWidth wide) and down it. The mouse is
// reported in the same twips, with whether it fell on the selection.
class WaveformView : public QWidget {
    Q_OBJECT
  public:
    explicit WaveformView(const WaveformColours& colours, QWidget* parent = nullptr);

    // heightTwips down; the widget takes the matching pixel size. The
    // drawing is cleared.
    void setHeightTwips(double heightTwips);
    // Channel `channel` of the trace, with its guide lines and its name
    // (none for a mono file).
    void showTrace(const WaveformTrace& trace, int channel, const QString& name);
    void clear();

    // The selection strip; nothing is highlighted while it is not shown.
    void showStrip(const Strip& strip);
    // The play line at x twips, or none. In the highlight's colours it is
    // drawn only inside the strip.
    void showPlayLine(std::optional<double> x, bool inHighlight);

    QPointF toPixel(double x, double y) const { return picture_.toPixel(x, y); }
    QPoint pixelAt(double x, double y) const { return picture_.pixelAt(x, y); }
    double twipsAcross(QPointF pixel) const { return picture_.toUser(pixel).x(); }

    // What is painted: the drawn pictures, the strip's pixel columns (empty
    // when none), the play line's column.
    const QImage& pictureImage() { return picture_.image(); }
    const QImage& highlightImage() { return highlight_.image(); }
    QRect stripPixels() const { return stripPixels_; }
    std::optional<int> playLinePixel() const { return linePixel_; }
    bool playLineInHighlight() const { return lineInHighlight_; }

  signals:
    void pressed(MouseButton button, bool onStrip, double x);
    void dragged(bool leftHeld, bool rightHeld, double x);
    void released();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    WaveformColours colours_;
    CanvasImage picture_;
    CanvasImage highlight_;
    QRect stripPixels_;
    std::optional<int> linePixel_;
    bool lineInHighlight_ = false;
};

}  // namespace virelo
