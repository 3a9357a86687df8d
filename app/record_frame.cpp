#include "app/record_frame.h"

#include <QHBoxLayout>

#include "common/vb_colour.h"
#include "common/widget_style.h"

namespace virelo {

RecordFrame::RecordFrame() : QGroupBox(QStringLiteral("Avvio registrazione")) {
    auto* layout = Tight(new QHBoxLayout(this));
    start_ = MakeButton(QStringLiteral("Start"), "cmd_point");
    stop_ = MakeButton(QStringLiteral("Stop"), "cmd_ferma");
    lamp_ = MakeButton(QStringLiteral("REC off"), "cmdStop", 64);
    lamp_->setEnabled(false);
    showRecording(false);
    layout->addWidget(start_);
    layout->addWidget(stop_);
    layout->addWidget(lamp_);
    connect(start_, &QPushButton::clicked, this, &RecordFrame::startClicked);
    connect(stop_, &QPushButton::clicked, this, &RecordFrame::stopClicked);
}

// "REC on" is strong red with white bold text, to be seen at a glance;
// "REC off" on yellow. The lamp only shows: it is never enabled, so its text
// is given its colour rather than the greyed one of a disabled button.
void RecordFrame::showRecording(bool on) {
    lamp_->setText(on ? QStringLiteral("REC on") : QStringLiteral("REC off"));
    lamp_->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2; font-weight: %3; border: "
                       "1px solid rgb(110,110,110); border-radius: 2px; }")
            .arg(on ? QStringLiteral("rgb(255,0,0)") : QStringLiteral("rgb(255,255,0)"),
                 on ? QStringLiteral("white") : QStringLiteral("black"),
                 on ? QStringLiteral("bold") : QStringLiteral("normal")));
}

}  // namespace virelo
