/*
 * Turns button clicks and typed text into the three timing settings and announces each change by a
 * signal. For zoom and speed the text box is the way in: the buttons only set its text, and the
 * textChanged handler parses it, stores the number and emits the signal. Seconds per screen has no
 * such box and is stored directly from its table. The seconds per cell are derived from seconds
 * per screen and zoom, and are refreshed by stepping or resetting.
 */
#include "app/timing_controls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "common/locale_number.h"
#include "common/vb_colour.h"
#include "common/widget_style.h"
#include "playback/timing_tables.h"

namespace virelo {

TimingControls::TimingControls(QObject* parent)
    : QObject(parent),
      secondsPerScreenPosition_(kSecondsPerScreenStartPosition),
      zoomPosition_(kZoomStartPosition),
      secondsPerScreen_(kSecondsPerScreenTable[kSecondsPerScreenStartPosition]) {
    buildFrequencyFrame();
    buildSpeedFrame();
}

void TimingControls::buildFrequencyFrame() {
    frequencyFrame_ = MakeFrame(QStringLiteral(" Frequenza"));
    auto* grid = Tight(new QGridLayout(frequencyFrame_));
    auto* fewer = MakeButton(QStringLiteral("-"), "cmd_freq_meno", 34);
    auto* more = MakeButton(QStringLiteral("+"), "cmd_freq_piu", 34);
    auto* zoomOut = MakeButton(QStringLiteral("out"), "cmd_Xzoom_indietro", 34);
    auto* zoomIn = MakeButton(QStringLiteral("in"), "cmd_Xzoom_avanti", 34);
    // This box shows a derived value; nothing is connected to it, so its text never changes a
    // setting.
    secondsPerCellBox_ = MakeNumberBox("tx_secondi_quad_freq", QStringLiteral("1"), 46);
    secondsPerCellBox_->setStyleSheet(QStringLiteral("background-color: white;"));
    zoomBox_ = MakeNumberBox("tx_Xzoom", QStringLiteral("1"), 46);
    auto* zoomLabel = Named(new QLabel(QStringLiteral("zoom  x freq.")), "Label_zoom");
    // "-" and "out" yellow, "+" and "in" red; the seconds buttons in bold.
    for (QPushButton* lower : {fewer, zoomOut})
        SetBackColour(*lower, vbcolour::kYellow);
    for (QPushButton* higher : {more, zoomIn})
        SetBackColour(*higher, vbcolour::kRed);
    SetBold(*fewer);
    SetBold(*more);
    grid->addWidget(fewer, 0, 0);
    grid->addWidget(more, 0, 1);
    grid->addWidget(secondsPerCellBox_, 0, 2);
    grid->addWidget(zoomOut, 1, 0);
    grid->addWidget(zoomIn, 1, 1);
    grid->addWidget(zoomBox_, 1, 2);
    grid->addWidget(zoomLabel, 2, 0, 1, 3);
    connect(fewer, &QPushButton::clicked, this, [this] { moveSecondsPerScreen(-1); });
    connect(more, &QPushButton::clicked, this, [this] { moveSecondsPerScreen(+1); });
    connect(zoomOut, &QPushButton::clicked, this, [this] { moveZoom(-1); });
    connect(zoomIn, &QPushButton::clicked, this, [this] { moveZoom(+1); });
    // The handler fires for typed text and for setText alike, but not when the new text equals the
    // old. The box gets its first "1" before this connection, so the initial zoom_ in the header
    // must agree with it. Text that is no number empties zoom_.
    connect(zoomBox_, &QLineEdit::textChanged, this, [this](const QString& text) {
        zoom_ = ParseNumber(text);
        emit zoomChanged(zoom_);
    });
}

void TimingControls::buildSpeedFrame() {
    speedFrame_ = MakeFrame(QString::fromUtf8("Velocità "));
    auto* layout = Tight(new QHBoxLayout(speedFrame_));
    auto* slower = MakeButton(QStringLiteral("-"), "cmd_vle_piu", 30);
    auto* faster = MakeButton(QStringLiteral("+"), "cmd_vel_meno", 30);
    speedBox_ = MakeNumberBox("txt_velocita", QStringLiteral("4"), 40);
    SetBackColour(*slower, vbcolour::kYellow);
    SetBackColour(*faster, vbcolour::kRed);
    SetBold(*slower);
    SetBold(*faster);
    layout->addWidget(slower);
    layout->addWidget(faster);
    layout->addWidget(speedBox_);
    connect(slower, &QPushButton::clicked, this, &TimingControls::slowDown);
    connect(faster, &QPushButton::clicked, this, &TimingControls::speedUp);
    connect(speedBox_, &QLineEdit::textChanged, this, [this](const QString& text) {
        speed_ = ParseNumber(text);
        emit speedChanged(speed_);
    });
}

ScaleLabelValues TimingControls::scaleLabels() const {
    // A zoom box without a number is passed on as zoom 0.
    return ScaleLabelsFor(secondsPerScreen_, zoom_.value_or(0));
}

void TimingControls::showSecondsPerCell() {
    ScaleLabelValues values = scaleLabels();
    secondsPerCellBox_->setText(NumberText(values.secondsPerCell));
    emit scaleLabelsChanged(values);
}

void TimingControls::resetToStartValues() {
    zoomPosition_ = kZoomStartPosition;
    // Setting the text runs the handler at once, so zoom_ is up to date when showSecondsPerCell
    // reads it at the end. A zoomChanged sent from here goes out before secondsPerScreen_ is
    // reset, so a receiver that asks for the seconds still gets the old value.
    zoomBox_->setText(NumberText(kZoomTable[kZoomStartPosition]));
    secondsPerScreenPosition_ = kSecondsPerScreenStartPosition;
    secondsPerScreen_ = kSecondsPerScreenTable[kSecondsPerScreenStartPosition];
    emit secondsPerScreenChanged(secondsPerScreen_);
    speedBox_->setText(QStringLiteral("4"));
    showSecondsPerCell();
}

void TimingControls::setSpeed(double speed) {
    speedBox_->setText(NumberText(speed));
}

void TimingControls::showZoomOfOne() {
    // zoomPosition_ is left alone, so the next "in" or "out" steps from the old table position,
    // not from 1.
    zoomBox_->setText(QStringLiteral("1"));
}

// "-": a longer sleep per step, up to 8.
void TimingControls::slowDown() {
    // A box without a number steps as if it held 0, whereas speedUp does nothing then. Speed has
    // no stored position: each step starts from the number in the box, typed or not.
    if (auto slower = SlowerSpeed(speed_.value_or(0)))
        speedBox_->setText(NumberText(*slower));
}

// "+": a shorter sleep per step, down to 0.
void TimingControls::speedUp() {
    if (!speed_)
        return;
    if (auto faster = FasterSpeed(*speed_))
        speedBox_->setText(NumberText(*faster));
}

void TimingControls::moveSecondsPerScreen(int step) {
    // Entry 0 of the table is handed to StepPosition as its limit. When no position comes back,
    // the setting, the box and the labels all stay as they are.
    auto next =
        StepPosition(secondsPerScreenPosition_, step, static_cast<int>(kSecondsPerScreenTable[0]));
    if (!next)
        return;
    secondsPerScreenPosition_ = *next;
    secondsPerScreen_ = kSecondsPerScreenTable[static_cast<size_t>(*next)];
    emit secondsPerScreenChanged(secondsPerScreen_);
    showSecondsPerCell();
}

void TimingControls::moveZoom(int step) {
    // The step starts from the stored position, not from the box: after typing 7, "in" goes to the
    // entry that follows the last stepped one.
    if (auto next = StepPosition(zoomPosition_, step, static_cast<int>(kZoomTable[0]))) {
        zoomPosition_ = *next;
        zoomBox_->setText(NumberText(kZoomTable[static_cast<size_t>(*next)]));
    }
    // Runs even when the step is refused, so that the labels catch up with a zoom typed by hand,
    // which by itself sends only zoomChanged.
    showSecondsPerCell();
}

}  // namespace virelo
