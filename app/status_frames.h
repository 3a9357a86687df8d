/*
 * Declares three display frames whose labels and number box are the only place their values are
 * kept. Callers push in new text through the show methods.
 */
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace virelo {

// "n° record": the record number `tx_recordN`.
class RecordNumberFrame : public QGroupBox {
    Q_OBJECT
  public:
    RecordNumberFrame();
    void showRecord(int64_t record);

  private:
    QLineEdit* number_;
};

// "Ora inizio          -      Ora attuale": `lbinizio` and `lb_tempoT`.
class TimesFrame : public QGroupBox {
    Q_OBJECT
  public:
    TimesFrame();
    void showStart(const QString& hhmmss) { start_->setText(hhmmss); }
    void showNow(const QString& hhmmss) { now_->setText(hhmmss); }
    // Reads the text back from the label, so it gives "00:00:00" until showNow is first called.
    QString now() const { return now_->text(); }

  private:
    QLabel* start_;
    QLabel* now_;
};

// "Tempo trascorso ": `lb_tempoTrascorso`.
class ElapsedFrame : public QGroupBox {
    Q_OBJECT
  public:
    ElapsedFrame();
    void showElapsed(const QString& hhmmss) { elapsed_->setText(hhmmss); }
    // Hides only the label; the frame and its title stay in place.
    void setElapsedVisible(bool visible) { elapsed_->setVisible(visible); }

  private:
    QLabel* elapsed_;
};

}  // namespace virelo
