#pragma once

#include <QGroupBox>
#include <QPushButton>

namespace virelo {

// "Avvio registrazione": Start, Stop and the recording lamp "REC off" /
// "REC on".
class RecordFrame : public QGroupBox {
    Q_OBJECT
  public:
    RecordFrame();
    void setStartEnabled(bool enabled) { start_->setEnabled(enabled); }
    void showRecording(bool on);

  signals:
    void startClicked();
    void stopClicked();

  private:
    QPushButton* start_;
    QPushButton* stop_;
    QPushButton* lamp_;
};

}  // namespace virelo
