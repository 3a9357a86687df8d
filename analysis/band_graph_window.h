#pragma once

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "common/canvas.h"
#include "common/program_state.h"

namespace virelo {

class LegendWindow;

// `frm_graph`: the band graph in a small tool window ("Fft "). Hiding it
// keeps the picture, which later spectra keep redrawing.
class BandGraphWindow : public QWidget {
    Q_OBJECT
  public:
    BandGraphWindow(ProgramState& state, QWidget* mainWindow);

    Canvas& picture() { return *picture_; }
    LegendWindow* legend() { return legend_; }

    static constexpr int kWidthTwips = 3990;
    static constexpr int kHeightTwips = 2730;

  protected:
    bool event(QEvent* event) override;

  private:
    ProgramState& state_;
    QPointer<QWidget> mainWindow_;
    Canvas* picture_;
    QPointer<LegendWindow> legend_;
};

// `Form5`: the colour legend of the bands.
class LegendWindow : public QWidget {
    Q_OBJECT
  public:
    explicit LegendWindow(QWidget* owner);
    static constexpr int kWidthTwips = 2190;
    static constexpr int kHeightTwips = 4905;
};

}  // namespace virelo
