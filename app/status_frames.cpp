/*
 * Builds three small group boxes that show the record number, the start and current times, and the
 * elapsed time. They only display: values arrive already formatted, except the record number,
 * which is turned into text here.
 */
#include "app/status_frames.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/widget_style.h"

namespace virelo {

RecordNumberFrame::RecordNumberFrame() : QGroupBox(QString::fromUtf8("n° record")) {
    number_ = MakeNumberBox("tx_recordN", QStringLiteral("0"), 64);
    Tight(new QVBoxLayout(this))->addWidget(number_);
}

void RecordNumberFrame::showRecord(int64_t record) {
    number_->setText(QString::number(record));
}

TimesFrame::TimesFrame() : QGroupBox(QStringLiteral("Ora inizio          -      Ora attuale")) {
    auto* layout = Tight(new QHBoxLayout(this));
    start_ = Named(new QLabel(QStringLiteral("00:00:00")), "lbinizio");
    now_ = Named(new QLabel(QStringLiteral("00:00:00")), "lb_tempoT");
    layout->addWidget(start_);
    // The stretch takes the spare width, keeping the start time at the left and the current time
    // at the right, under their halves of the title.
    layout->addStretch(1);
    layout->addWidget(now_);
}

ElapsedFrame::ElapsedFrame() : QGroupBox(QStringLiteral("Tempo trascorso ")) {
    elapsed_ = Named(new QLabel(QStringLiteral("00:00:00")), "lb_tempoTrascorso");
    Tight(new QVBoxLayout(this))->addWidget(elapsed_);
}

}  // namespace virelo
