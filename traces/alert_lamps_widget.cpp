/*
 * Builds five rows of two small labels and recolours them from an AlertLamps value. The
 * constructor leaves the labels unlit, and show() restyles both columns in full, so its result
 * does not depend on earlier calls.
 */
#include "traces/alert_lamps_widget.h"

#include <QGridLayout>

namespace virelo {
namespace {

const QString kUnlit = QStringLiteral("background-color: white; border: 1px solid black;");
const QString kLit = QStringLiteral("background-color: rgb(255,128,0); border: 1px solid black;");

QLabel* Lamp(const char* name, int index) {
    auto* lamp = new QLabel;
    lamp->setObjectName(QStringLiteral("%1(%2)").arg(QString::fromLatin1(name)).arg(index));
    lamp->setFixedSize(13, 11);
    lamp->setStyleSheet(kUnlit);
    return lamp;
}

}  // namespace

AlertLampsWidget::AlertLampsWidget(QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(3);
    for (int i = 0; i < 5; ++i) {
        size_t k = static_cast<size_t>(i);
        screen_[k] = Lamp("lbl_alert", i);
        permanent_[k] = Lamp("lbl_alertPerm", i);
        // Adding a label to the grid makes this widget its parent, so Qt deletes it with the
        // widget; the arrays only point to it.
        grid->addWidget(screen_[k], i, 0);
        grid->addWidget(permanent_[k], i, 1);
    }
}

void AlertLampsWidget::show(const AlertLamps& lamps) {
    for (size_t i = 0; i < 5; ++i) {
        screen_[i]->setStyleSheet(lamps.screen[i] ? kLit : kUnlit);
        permanent_[i]->setStyleSheet(lamps.permanent[i] ? kLit : kUnlit);
    }
}

}  // namespace virelo
