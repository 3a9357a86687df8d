#pragma once

#include <QGroupBox>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <optional>

#include "traces/trace_geometry.h"

namespace virelo {

// The display timing controls: the frame " Frequenza" (seconds per screen
// "-" / "+", zoom "out" / "in", the seconds per grid cell and the zoom box)
// and the frame "Velocità " (playback speed "-" / "+" and its box). Holds
// the three settings as numbers, parsed once where they are typed or
// stepped, and tells whoever uses them when they change.
class TimingControls : public QObject {
    Q_OBJECT
  public:
    explicit TimingControls(QObject* parent = nullptr);

    QGroupBox* frequencyFrame() const { return frequencyFrame_; }
    QGroupBox* speedFrame() const { return speedFrame_; }

    double secondsPerScreen() const { return secondsPerScreen_; }
    // None when the box holds no number.
    std::optional<double> zoom() const { return zoom_; }
    std::optional<double> speed() const { return speed_; }
    // The values of the scale labels for the seconds per screen and the zoom.
    ScaleLabelValues scaleLabels() const;

    // The start values: 20 seconds per screen, zoom 1, speed 4.
    void resetToStartValues();
    // A live session plays back slowly afterwards: speed 20.
    void setSpeed(double speed);
    // Playback takes a zoom below 1 as 1 and shows it; the zoom position and
    // the labels stay as they were.
    void showZoomOfOne();

  signals:
    void secondsPerScreenChanged(double seconds);
    void zoomChanged(std::optional<double> zoom);
    void speedChanged(std::optional<double> speed);
    // The seconds per screen or the zoom were stepped: the labels follow.
    void scaleLabelsChanged(const ScaleLabelValues& values);

  private:
    void buildFrequencyFrame();
    void buildSpeedFrame();
    void slowDown();
    void speedUp();
    void moveSecondsPerScreen(int step);
    void moveZoom(int step);
    void showSecondsPerCell();

    QGroupBox* frequencyFrame_ = nullptr;
    QGroupBox* speedFrame_ = nullptr;
    QLineEdit* secondsPerCellBox_ = nullptr;
    QLineEdit* zoomBox_ = nullptr;
    QLineEdit* speedBox_ = nullptr;
    int secondsPerScreenPosition_;
    int zoomPosition_;
    double secondsPerScreen_;
    std::optional<double> zoom_ = 1;
    std::optional<double> speed_ = 4;
};

}  // namespace virelo
