/*
 * Shows one channel by combining two pre-drawn images, so moving the selection or play line
 * repaints without redrawing the trace. showTrace() draws on top of what the images hold, so
 * clear() or setHeightTwips() goes before a new trace. showStrip() and showPlayLine() store pixel
 * positions that paintEvent() reads, and mouse events leave as signals in twips.
 */
#include "wavanalyser/waveform_view.h"

#include <QMouseEvent>
#include <QPainter>

#include "common/twips.h"
#include "wavanalyser/waveform_drawing.h"

namespace virelo {

WaveformView::WaveformView(const WaveformColours& colours, QWidget* parent)
    : QWidget(parent),
      colours_(colours),
      picture_(QSize(1, 1), kWavePictureWidth, kWaveMonoHeight, colours.back),
      highlight_(QSize(1, 1), kWavePictureWidth, kWaveMonoHeight, colours.highlightBack) {
    setFocusPolicy(Qt::StrongFocus);
    // Qt then skips erasing the background, so paintEvent must cover the dirty area itself; the
    // picture is given the widget's fixed size for that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setHeightTwips(kWaveMonoHeight);
}

void WaveformView::setHeightTwips(double heightTwips) {
    const QSize size =
        TwipsToPixels(static_cast<int>(kWavePictureWidth), static_cast<int>(heightTwips));
    for (CanvasImage* image : {&picture_, &highlight_}) {
        image->setScale(kWavePictureWidth, heightTwips);
        image->resize(size);
    }
    setFixedSize(size);
    update();
}

void WaveformView::clear() {
    picture_.clear();
    highlight_.clear();
    update();
}

void WaveformView::showTrace(const WaveformTrace& trace, int channel, const QString& name) {
    DrawWaveGuides(picture_, colours_.ink, colours_.guide, name);
    DrawWaveGuides(highlight_, colours_.highlightInk, colours_.guide, name);
    DrawTrace(picture_, trace, channel, colours_.ink);
    DrawTrace(highlight_, trace, channel, colours_.highlightInk);
    update();
}

void WaveformView::showStrip(const Strip& strip) {
    QRect pixels;
    if (strip.shown && strip.width > 0) {
        const int left = pixelAt(strip.left, 0).x();
        const int right = pixelAt(strip.right(), 0).x();
        // Both edge pixels belong to the strip: left 10 and right 20 give 11 columns. The height
        // is taken now, so this is called again after setHeightTwips().
        pixels = QRect(left, 0, right - left + 1, height());
    }
    if (pixels != stripPixels_) {
        stripPixels_ = pixels;
        update();
    }
}

void WaveformView::showPlayLine(std::optional<double> x, bool inHighlight) {
    std::optional<int> pixel;
    if (x)
        pixel = pixelAt(*x, 0).x();
    if (pixel != linePixel_ || inHighlight != lineInHighlight_) {
        linePixel_ = pixel;
        lineInHighlight_ = inHighlight;
        update();
    }
}

void WaveformView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect dirty = event->rect();
    painter.drawImage(dirty, picture_.image(), dirty);
    if (!stripPixels_.isEmpty())
        painter.drawImage(stripPixels_, highlight_.image(), stripPixels_);
    if (linePixel_) {
        const QRect line(*linePixel_, 0, 1, height());
        if (lineInHighlight_) {
            // With no strip the intersection is empty and no line appears.
            painter.fillRect(line.intersected(stripPixels_), colours_.highlightLine);
        } else {
            painter.fillRect(line, colours_.line);
        }
    }
}

void WaveformView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    const QPointF at = event->position();
    const bool onStrip = stripPixels_.contains(at.toPoint());
    emit pressed(event->button() == Qt::LeftButton ? MouseButton::Left : MouseButton::Right,
                 onStrip, twipsAcross(at));
}

// Qt sends the second press of a double click as this event, so forwarding it makes that click
// count as a press too.
void WaveformView::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

// While a button is held Qt keeps sending moves from outside the widget, so x may be negative or
// past the picture's width.
void WaveformView::mouseMoveEvent(QMouseEvent* event) {
    emit dragged((event->buttons() & Qt::LeftButton) != 0,
                 (event->buttons() & Qt::RightButton) != 0, twipsAcross(event->position()));
}

void WaveformView::mouseReleaseEvent(QMouseEvent*) {
    emit released();
}

}  // namespace virelo
