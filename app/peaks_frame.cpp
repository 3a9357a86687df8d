/*
 * Lays out the ripple peak controls and turns their changes into two signals, one for the trigger
 * settings and one for the search. The level list is empty after construction; fillLevels gives it
 * its entries, and because the signals are connected by then, its first choice goes out as
 * triggerChanged too. The level is read back from the text of the list's item.
 */
#include "app/peaks_frame.h"

#include <QGridLayout>
#include <QLabel>

#include "common/widget_style.h"

namespace virelo {

PeaksFrame::PeaksFrame() : QGroupBox(QStringLiteral("Picchi increspature")) {
    auto* grid = Tight(new QGridLayout(this));
    trigger_ = Named(new QCheckBox(QStringLiteral("attiva trig")), "ch_trigger");
    trigger_->setToolTip(QString::fromUtf8(
        "attivando il trig viene segnalato sul grafico quando c'è un picco pari al numero di "
        "quadretti selezionato nella lista di sotto"));
    levels_ = Named(new QListWidget, "lst_trigger");
    levels_->setToolTip(QString::fromUtf8(
        "è il numero di quadretti su cui si vuole cercare o attivare il trig per avere le "
        "segnalazioni "));
    levels_->setSelectionMode(QAbstractItemView::SingleSelection);
    levels_->setFixedSize(44, 70);
    auto* label9 = Named(new QLabel(QString::fromUtf8("cerca picchi > n° di quadretti")), "Label9");
    label9->setWordWrap(true);
    label9->setFixedWidth(96);
    search_ = MakeButton(QStringLiteral("Cerca >"), "cmd_trigger", 90);
    search_->setToolTip(
        QStringLiteral("cerca nella registrazione dei picchi del numero di quadretti selezionato"));
    lamps_ = new AlertLampsWidget;
    grid->addWidget(trigger_, 0, 0, 1, 2);
    grid->addWidget(label9, 1, 0, 1, 2);
    grid->addWidget(levels_, 2, 0);
    grid->addWidget(lamps_, 2, 1);
    grid->addWidget(search_, 3, 0, 1, 2);
    // toggled also follows setChecked from code, so triggerChanged reports a change whoever made
    // it.
    connect(trigger_, &QCheckBox::toggled, this, &PeaksFrame::triggerChanged);
    connect(levels_, &QListWidget::currentRowChanged, this, &PeaksFrame::triggerChanged);
    connect(search_, &QPushButton::clicked, this, &PeaksFrame::searchClicked);
}

int PeaksFrame::triggerCells() const {
    QListWidgetItem* chosen = levels_->currentItem();
    return chosen ? chosen->text().toInt() : 3;
}

std::optional<int> PeaksFrame::chosenLevel() const {
    QListWidgetItem* chosen = levels_->currentItem();
    // The current item can be unselected, as after a Ctrl-click on it. That counts as no choice
    // here, while triggerCells still reads the item.
    if (chosen == nullptr || !chosen->isSelected())
        return std::nullopt;
    return chosen->text().toInt();
}

void PeaksFrame::fillLevels() {
    levels_->clear();
    levels_->addItems({"1", "2", "3", "4"});
    // Rows count from 0: row 2 is the item "3".
    levels_->setCurrentRow(2);
}

}  // namespace virelo
