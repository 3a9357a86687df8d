/*
 * Lays out the playback buttons in a grid of two rows by four columns and passes each click on as
 * a signal of the frame, which decides nothing about playback itself. State comes in the other
 * way, through setNavigationEnabled and showPaused. The check box has no signal of its own and is
 * read on demand through markingOn.
 */
#include "app/playback_frame.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include "common/vb_colour.h"
#include "common/widget_style.h"

namespace virelo {

PlaybackFrame::PlaybackFrame() : QGroupBox(QStringLiteral("Lettura registrazione ")) {
    auto* grid = Tight(new QGridLayout(this));
    play_ = MakeButton(QStringLiteral("Play"), "cmd_leggiFile");
    pause_ = MakeButton(QStringLiteral("Pause"), "cmd_pausa");
    stop_ = MakeButton(QStringLiteral("Stop"), "Command2");
    replay_ = MakeButton(QStringLiteral("RePlay"), "cmd_RePlay");
    back_ = MakeButton(QStringLiteral("<  Indietro"), "cmd_back", 70);
    forward_ = MakeButton(QStringLiteral("Avanti  >"), "cmd_next", 70);
    mark_ = Named(new QCheckBox(QStringLiteral("mark")), "ch_mark");
    markBack_ = MakeButton(QStringLiteral("< Mark"), "cmd_mark_indietro", 56);
    markForward_ = MakeButton(QStringLiteral(" Mark >"), "cmd_mark_avanti", 56);
    grid->addWidget(play_, 0, 0);
    grid->addWidget(pause_, 0, 1);
    grid->addWidget(stop_, 0, 2);
    grid->addWidget(replay_, 0, 3);
    grid->addWidget(back_, 1, 0);
    grid->addWidget(forward_, 1, 1);
    grid->addWidget(mark_, 1, 2);
    // The two mark jumps share one grid cell, row 1, column 3, so the grid keeps four columns. The
    // grid takes ownership of this inner row.
    auto* markButtons = new QHBoxLayout;
    markButtons->addWidget(markBack_);
    markButtons->addWidget(markForward_);
    grid->addLayout(markButtons, 1, 3);

    // Signal is joined to signal: the checked flag that clicked carries is dropped, since the
    // frame's signals take no argument.
    connect(play_, &QPushButton::clicked, this, &PlaybackFrame::playClicked);
    connect(pause_, &QPushButton::clicked, this, &PlaybackFrame::pauseClicked);
    connect(stop_, &QPushButton::clicked, this, &PlaybackFrame::stopClicked);
    connect(replay_, &QPushButton::clicked, this, &PlaybackFrame::replayClicked);
    connect(back_, &QPushButton::clicked, this, &PlaybackFrame::backClicked);
    connect(forward_, &QPushButton::clicked, this, &PlaybackFrame::forwardClicked);
    connect(markBack_, &QPushButton::clicked, this, &PlaybackFrame::markBackClicked);
    connect(markForward_, &QPushButton::clicked, this, &PlaybackFrame::markForwardClicked);
}

void PlaybackFrame::setNavigationEnabled(bool enabled) {
    // Pause, Stop and the check box are left out on purpose of this list, so their state is not
    // touched here.
    for (QPushButton* button : {play_, replay_, back_, forward_, markBack_, markForward_}) {
        button->setEnabled(enabled);
    }
}

void PlaybackFrame::showPaused(bool paused) {
    if (paused) {
        SetBackColour(*pause_, vbcolour::kYellow);
    } else {
        ClearBackColour(*pause_);
    }
}

}  // namespace virelo
