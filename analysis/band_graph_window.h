#pragma once

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "analysis/block_fourier.h"
#include "common/canvas.h"
#include "recording/recording_record.h"

namespace virelo {

class LegendWindow;

// `frm_graph`: the band graph in a small tool window ("Fft "). Hiding it
// keeps the picture, which later spectra keep redrawing.
class BandGraphWindow : public QWidget {
    Q_OBJECT
  public:
    explicit BandGraphWindow(QWidget* mainWindow);

    Canvas& picture() { return *picture_; }
    // The spectrum of a block of 512 channel 1 bytes, drawn at once (count:
    // the samples per second of the recording).
    void analyse(BlockBytes channel1, int count);
    // Clears the graph (a session or a playback starts).
    void reset();
    const BandSpectrum& spectrum() const { return spectrum_; }
    // The line width of the bars, 1 to 4; "-" and "+" step it.
    int barWidth() const { return barWidth_; }
    void setBarWidth(int width) { barWidth_ = width; }
    LegendWindow* legend() { return legend_; }

    static constexpr int kWidthTwips = 3990;
    static constexpr int kHeightTwips = 2730;

  signals:
    // The window came up, or moved under the main window.
    void placed();

  protected:
    bool event(QEvent* event) override;

  private:
    QPointer<QWidget> mainWindow_;
    BandSpectrum spectrum_;
    int barWidth_ = 1;
    Canvas* picture_;
    QPointer<LegendWindow> legend_;
};

// Black or white: the text colour that stands out more on background.
QColor ContrastingText(const QColor& background);

// `Form5`: the colour legend of the bands.
class LegendWindow : public QWidget {
    Q_OBJECT
  public:
    explicit LegendWindow(QWidget* owner);
    static constexpr int kWidthTwips = 2190;
    static constexpr int kHeightTwips = 4905;
};

}  // namespace virelo
