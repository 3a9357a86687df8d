/*
 * Lays out the widgets of the trace panel by hand, in pixels, and turns their signals into the
 * frame's own. The button, the scale labels and the notice are children of the black panel, while
 * the scroll bar stands below it in the column layout. The two methods that set the scroll bar
 * mute its signals, so the program's own changes do not come back as scrolledTo.
 */
#include "traces/trace_frame.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "common/locale_number.h"
#include "common/widget_style.h"

namespace virelo {
namespace {

// A small picture for the channels 3 and 4 button: two traces, one above the
// other.
QIcon TwoTracesIcon() {
    QPixmap picture(18, 14);
    picture.fill(QColor(0, 64, 0));
    QPainter p(&picture);
    p.setPen(QColor(255, 255, 0));
    p.drawLine(1, 4, 5, 2);
    p.drawLine(5, 2, 10, 5);
    p.drawLine(10, 5, 16, 3);
    p.setPen(Qt::white);
    p.drawLine(1, 11, 8, 9);
    p.drawLine(8, 9, 16, 10);
    return QIcon(picture);
}

QLineEdit* ScaleLabel(const char* name, QWidget* parent) {
    auto* box = Named(new QLineEdit(parent), name);
    box->setFrame(false);
    box->setReadOnly(true);
    box->setStyleSheet(QStringLiteral("background-color: black; color: rgb(0,255,0);"));
    return box;
}

// Records are 64-bit but a scroll bar holds an int: a negative record becomes 0 and one beyond the
// int range becomes the largest int, instead of wrapping.
int ToInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, 0, std::numeric_limits<int>::max()));
}

}  // namespace

TraceFrame::TraceFrame(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    panel_ = new TracePanel(this);
    column->addWidget(panel_);
    Canvas& panel = panel_->panel();
    const int below = panel_->trace().geometry().bottom() + 3;

    channelsButton_ = Named(new QToolButton(&panel), "cmd_grafico_ch3_4");
    channelsButton_->setIcon(TwoTracesIcon());
    channelsButton_->setToolTip(QStringLiteral("Visualizza marea su grafico separato"));
    channelsButton_->setGeometry(panel.width() - 28, 22, 24, 20);

    secondsPerCell_ = ScaleLabel("tx_sec_quadretto_griglia", &panel);
    secondsPerCell_->setGeometry(52, below, 220, 18);
    secondsPerScreen_ = ScaleLabel("tx_secondi_grafico", &panel);
    secondsPerScreen_->setAlignment(Qt::AlignCenter);
    secondsPerScreen_->setGeometry(panel_->trace().width() / 2 - 110, below, 220, 18);

    notice_ = Named(new QLabel(&panel), "lbl_notice");
    notice_->setWordWrap(true);
    notice_->setStyleSheet(QStringLiteral("color: rgb(255,128,0); background: transparent;"));
    QFont small = notice_->font();
    small.setPointSize(8);
    notice_->setFont(small);
    const int noticeLeft = secondsPerScreen_->geometry().right() + 10;
    notice_->setGeometry(noticeLeft, below - 2, panel.width() - 40 - noticeLeft,
                         panel.height() - below + 1);
    notice_->hide();

    scroll_ = Named(new QScrollBar(Qt::Horizontal, this), "HScroll1");
    // Range and value are set before the signals are connected, so building the frame emits no
    // scrolledTo.
    scroll_->setRange(1, 1);
    scroll_->setValue(1);
    scroll_->setSingleStep(4);
    scroll_->setPageStep(4);
    column->addWidget(scroll_);

    connect(channelsButton_, &QToolButton::clicked, this, &TraceFrame::channelsButtonClicked);
    connect(&panel, &Canvas::clicked, this, &TraceFrame::panelClicked);
    connect(&panel_->trace(), &Canvas::clicked, this, &TraceFrame::traceClicked);
    connect(scroll_, &QScrollBar::valueChanged, this, &TraceFrame::scrolledTo);
}

void TraceFrame::showScaleLabels(const ScaleLabelValues& values) {
    secondsPerScreen_->setText(NumberText(values.secondsPerScreen) +
                               QStringLiteral(" Secondi per grafico"));
    secondsPerCell_->setText(NumberText(values.secondsPerCell) +
                             QStringLiteral(" Secondi per quadretto"));
}

void TraceFrame::showNotice(const QString& text) {
    notice_->setText(text);
    // The tooltip repeats the text because the label has a fixed size and may not show a long one
    // whole.
    notice_->setToolTip(text);
    notice_->setVisible(!text.isEmpty());
}

void TraceFrame::setScrollRange(int maximum) {
    // A maximum below the current value makes the bar change its value, which would go out as
    // scrolledTo without the blocker.
    QSignalBlocker quiet(scroll_);
    scroll_->setRange(std::min(1, maximum), maximum);
}

void TraceFrame::showScrollRecord(int64_t record) {
    QSignalBlocker quiet(scroll_);
    int value = ToInt(record);
    // The range has to grow before the value is set, since setValue clamps to it: with a maximum
    // of 10, record 25 gives the range 1 to 25 and the value 25, while record 0 shows as 1. The
    // maximum is never lowered here.
    int maximum = std::max(scroll_->maximum(), value);
    scroll_->setRange(std::min(1, maximum), maximum);
    scroll_->setValue(value);
}

}  // namespace virelo
