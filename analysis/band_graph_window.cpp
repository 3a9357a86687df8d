/*
 * Shows the band graph in a tool window and its colour legend in a second one. analyse() carries
 * the data: block bytes become the spectrum kept in spectrum_, which is then drawn with the
 * current bar width. The legend is built from the same band table that colours the bars, so the
 * two agree.
 */
#include "analysis/band_graph_window.h"

#include <QEvent>
#include <QLabel>
#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/band_graph.h"
#include "common/twips.h"
#include "common/vb_colour.h"
#include "common/window_flags.h"

namespace virelo {
namespace {

QPushButton* SmallButton(const QString& caption, const char* name, QWidget* parent, int x,
                         int width) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setGeometry(x, 2, width, 20);
    return button;
}

}  // namespace

BandGraphWindow::BandGraphWindow(QWidget* mainWindow)
    : QWidget(mainWindow, kToolWindow), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("frm_graph"));
    setWindowTitle(QStringLiteral("Fft "));
    QSize size = TwipsToPixels(kWidthTwips, kHeightTwips) - QSize(8, 30);
    setFixedSize(size);
    picture_ =
        new Canvas(size, kBandGraphInitialWidth, kBandGraphHeight, FromVbColour(0x808080), this);
    picture_->setObjectName(QStringLiteral("Picture4"));
    picture_->move(0, 0);

    // The buttons are created after the picture, which fills the window from its corner: later
    // siblings stack on top, so they stay visible and clickable.
    auto* minus = SmallButton(QStringLiteral("-"), "cmdindietro", this, 2, 22);
    auto* plus = SmallButton(QStringLiteral("+"), "cmdavanti", this, 26, 22);
    auto* colours = SmallButton(QStringLiteral("Colori"), "cmd_colori_legenda", this, 52, 56);
    auto* exit = SmallButton(QStringLiteral("Esci"), "cmd_exit", this, 112, 48);
    // A press only changes the number, held within 1 to 4; the picture shows the new width at the
    // next analyse().
    connect(minus, &QPushButton::clicked, this, [this] { barWidth_ = std::max(1, barWidth_ - 1); });
    connect(plus, &QPushButton::clicked, this, [this] { barWidth_ = std::min(4, barWidth_ + 1); });
    // The legend is made at the first press and shown again at later ones; as a child of this
    // window it is destroyed with it.
    connect(colours, &QPushButton::clicked, this, [this] {
        if (!legend_)
            legend_ = new LegendWindow(this);
        legend_->show();
    });
    connect(exit, &QPushButton::clicked, this, &QWidget::hide);
}

// All bins are computed and kept whatever count is; count limits only the bars drawn, so 100 draws
// bins 1 to 100.
void BandGraphWindow::analyse(BlockBytes channel1, int count) {
    ComputeBlockSpectrum(AnalysisBlock::FromBytes(channel1), spectrum_);
    DrawBandGraph(picture_->surface(), spectrum_, count, barWidth_);
}

void BandGraphWindow::reset() {
    ResetBandGraph(picture_->surface());
}

bool BandGraphWindow::event(QEvent* event) {
    // Each activation puts the window back under the main one: with a frame top of 100 and a
    // height of 600 it goes to y = 700, the first row below. Without a living main window it stays
    // where it is. The event still goes on to QWidget.
    if (event->type() == QEvent::WindowActivate && mainWindow_) {
        QRect main = mainWindow_->frameGeometry();
        move(main.left(), main.top() + main.height());
        emit placed();
    }
    return QWidget::event(event);
}

LegendWindow::LegendWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Legenda Colori"));
    QSize size = TwipsToPixels(kWidthTwips, kHeightTwips) - QSize(8, 30);
    QSize labelSize = TwipsToPixels(1575, 375);
    // Each bar is as wide as its text needs (the window grows to hold the
    // widest), and its text is black or white, whichever stands out more
    // on the band's colour.
    int widest = labelSize.width();
    // Two passes: the common width is known only once every label has been measured.
    std::vector<QLabel*> labels;
    for (size_t i = 0; i < kFrequencyBands.size(); ++i) {
        const FrequencyBand& band = kFrequencyBands[i];
        auto* label = new QLabel(QString::fromLatin1(band.legend), this);
        label->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        QColor colour = FromVbColour(band.colour);
        QColor text = ContrastingText(colour);
        label->setStyleSheet(QStringLiteral("background-color: %1; color: %2; padding-left: 3px;")
                                 .arg(colour.name(), text.name()));
        // Measured after the style sheet is set, because its padding counts in the size hint.
        widest = std::max(widest, label->sizeHint().width() + 6);
        labels.push_back(label);
    }
    for (size_t i = 0; i < labels.size(); ++i) {
        labels[i]->setGeometry(20, 12 + static_cast<int>(i) * (labelSize.height() + 8), widest,
                               labelSize.height());
    }
    // The 40 leaves 20 pixels on either side of the labels, which start at x = 20.
    setFixedSize(std::max(size.width(), widest + 40), size.height());
}

QColor ContrastingText(const QColor& background) {
    // Relative luminance (sRGB), then the contrast ratio with black and white.
    auto channel = [](int value) {
        double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    double luminance = 0.2126 * channel(background.red()) + 0.7152 * channel(background.green()) +
                       0.0722 * channel(background.blue());
    // The 0.05 keeps both divisors above zero. Pure red has luminance 0.2126, so black gives 5.25
    // and white about 4.0: black text. A tie also goes to black.
    double withBlack = (luminance + 0.05) / 0.05;
    double withWhite = 1.05 / (luminance + 0.05);
    return withBlack >= withWhite ? QColor(Qt::black) : QColor(Qt::white);
}

}  // namespace virelo
