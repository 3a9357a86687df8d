#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

namespace virelo {

// "Lettura registrazione ": Play, Pause, Stop, RePlay, the record jumps, the
// check box "mark" and the mark jumps.
class PlaybackFrame : public QGroupBox {
    Q_OBJECT
  public:
    PlaybackFrame();

    // "Play", "RePlay", "<  Indietro", "Avanti  >", "< Mark", " Mark >"
    // are disabled while a live session runs.
    void setNavigationEnabled(bool enabled);
    // The Pause button is yellow while paused.
    void showPaused(bool paused);
    bool markingOn() const { return mark_->isChecked(); }

  signals:
    void playClicked();
    void pauseClicked();
    void stopClicked();
    void replayClicked();
    void backClicked();
    void forwardClicked();
    void markBackClicked();
    void markForwardClicked();

  private:
    QPushButton* play_;
    QPushButton* pause_;
    QPushButton* stop_;
    QPushButton* replay_;
    QPushButton* back_;
    QPushButton* forward_;
    QCheckBox* mark_;
    QPushButton* markBack_;
    QPushButton* markForward_;
};

}  // namespace virelo
