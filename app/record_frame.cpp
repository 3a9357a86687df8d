#include "app/record_frame.h"

#include <QHBoxLayout>

#include "app/widget_style.h"
#include "common/vb_colour.h"

namespace virelo {

RecordFrame::RecordFrame() : QGroupBox(QStringLiteral("Avvio registrazione")) {
    auto* layout = Tight(new QHBoxLayout(this));
    start_ = MakeButton(QStringLiteral("Start"), "cmd_point");
    stop_ = MakeButton(QStringLiteral("Stop"), "cmd_ferma");
    lamp_ = MakeButton(QStringLiteral("REC off"), "cmdStop", 64);
    lamp_->setEnabled(false);
    SetBackColour(*lamp_, vbcolour::kYellow);
    layout->addWidget(start_);
    layout->addWidget(stop_);
    layout->addWidget(lamp_);
    connect(start_, &QPushButton::clicked, this, &RecordFrame::startClicked);
    connect(stop_, &QPushButton::clicked, this, &RecordFrame::stopClicked);
}

void RecordFrame::showRecording(bool on) {
    lamp_->setText(on ? QStringLiteral("REC on") : QStringLiteral("REC off"));
    SetBackColour(*lamp_, on ? vbcolour::kRed : vbcolour::kYellow);
}

}  // namespace virelo
