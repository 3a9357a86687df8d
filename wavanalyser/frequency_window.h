#pragma once

#include <QFrame>
#include <QLabel>
#include <QScrollBar>
#include <QWidget>
#include <vector>

#include "common/canvas.h"
#include "wavanalyser/frequency_geometry.h"
#include "wavanalyser/wav_form.h"

namespace virelo {

// `FrequencyWindow`, the frequency analyser: the magnitude spectrum of a
// selection on a logarithmic axis (1800 twips per octave) in a picture
// wider than the window, scrolled sideways, with the pitch, note and octave
// of the point under the mouse.
class FrequencyWindow : public QWidget {
    Q_OBJECT
  public:
    explicit FrequencyWindow(QWidget* parent = nullptr);

    // Transforms the samples and draws their spectrum.
    void fftWave(const AnalysisRequest& request);

    static constexpr int kWidthTwips = 11900;
    static constexpr int kHeightTwips = 6270;
    static constexpr int kScrollAtLoad = 12500;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void drawRuler(const std::vector<SpectrumPoint>& curve);
    void scrolled(int value);
    void showReadout(double x);

    QWidget* picture1_ = nullptr;
    Canvas* picture2_ = nullptr;
    QLabel* label1_ = nullptr;
    QFrame* line1_ = nullptr;
    QScrollBar* hscroll1_ = nullptr;
    QLabel* label2_ = nullptr;  // pitch
    QLabel* label5_ = nullptr;  // "Hz"
    QLabel* label3_ = nullptr;  // note
    QLabel* label4_ = nullptr;  // octave
};

}  // namespace virelo
