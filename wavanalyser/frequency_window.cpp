/*
 * Shows the magnitude spectrum of a run of samples and reads the pitch under the mouse off the
 * same axis. fftWave transforms a copy of the samples, turns it into magnitudes and then into a
 * curve, and hands that curve to the drawing routine for the wide picture's surface. Mouse moves
 * reach eventFilter, which maps the pixel back to twips for showReadout, so the readout depends on
 * the position alone and works before the first analysis too. Scrolling just moves the picture
 * inside its narrower parent.
 */
#include "wavanalyser/frequency_window.h"

#include <QApplication>
#include <QMouseEvent>

#include "common/locale_number.h"
#include "common/twips.h"
#include "common/vb_colour.h"
#include "wavanalyser/frequency_drawing.h"
#include "wavanalyser/pitch_readout.h"
#include "wavanalyser/real_fft.h"

namespace virelo {
namespace {

QRect Twips(int x, int y, int width, int height) {
    return {TwipsToPixels(x), TwipsToPixels(y), TwipsToPixels(width), TwipsToPixels(height)};
}

void SetTextColour(QLabel* label, QColor colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

QColor Ink() {
    return QApplication::palette().color(QPalette::HighlightedText);
}

}  // namespace

FrequencyWindow::FrequencyWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PlotFreq"));
    setWindowTitle(tr("Frequency Analyser"));
    setMinimumSize(TwipsToPixels(11895, 6015));
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    label2_ = new QLabel(this);
    label2_->setObjectName(QStringLiteral("Label2"));
    label2_->setGeometry(Twips(3720, 240, 1200, 255));
    label2_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label5_ = new QLabel(tr("Hz"), this);
    label5_->setObjectName(QStringLiteral("Label5"));
    label5_->setGeometry(Twips(5040, 240, 500, 255));
    label3_ = new QLabel(this);
    label3_->setObjectName(QStringLiteral("Label3"));
    label3_->setGeometry(Twips(5760, 240, 2900, 255));
    label4_ = new QLabel(tr("Octave:"), this);
    label4_->setObjectName(QStringLiteral("Label4"));
    label4_->setGeometry(Twips(8760, 240, 2000, 255));

    picture1_ = new QWidget(this);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    picture1_->setGeometry(Twips(0, 600, 11895, 5415));

    picture2_ = new Canvas(
        TwipsToPixels(static_cast<int>(kSpectrumWidth), static_cast<int>(kSpectrumHeight)),
        kSpectrumWidth, kSpectrumHeight, FromVbColour(0x400040), picture1_);
    picture2_->setObjectName(QStringLiteral("Picture2"));
    picture2_->setCursor(Qt::CrossCursor);
    // Without tracking, Qt sends move events only while a button is held, and the readout would
    // not follow a free mouse.
    picture2_->setMouseTracking(true);
    picture2_->installEventFilter(this);

    label1_ = new QLabel(tr("Frequency Analysis"), picture2_);
    label1_->setObjectName(QStringLiteral("Label1"));
    QFont times(QStringLiteral("Times New Roman"), 12);
    times.setBold(true);
    label1_->setFont(times);
    SetTextColour(label1_, FromVbColour(vbcolour::kRed));
    label1_->adjustSize();
    label1_->move(TwipsToPixels(9960), 0);
    // The label lies on the picture, so it must let mouse events through or the readout would stop
    // beneath it.
    label1_->setAttribute(Qt::WA_TransparentForMouseEvents);

    line1_ = new QFrame(picture2_);
    line1_->setObjectName(QStringLiteral("Line1"));
    line1_->setAutoFillBackground(true);
    QPalette yellow = line1_->palette();
    yellow.setColor(QPalette::Window, FromVbColour(vbcolour::kYellow));
    line1_->setPalette(yellow);
    line1_->setGeometry(0, 0, 1, TwipsToPixels(4920));
    // The line sits under the pointer after each readout; if it took the mouse, the next move
    // would miss the picture.
    line1_->setAttribute(Qt::WA_TransparentForMouseEvents);
    line1_->hide();

    hscroll1_ = new QScrollBar(Qt::Horizontal, picture1_);
    hscroll1_->setObjectName(QStringLiteral("HScroll1"));
    const int barHeight = TwipsToPixels(255);
    hscroll1_->setGeometry(0, picture1_->height() - barHeight, picture1_->width(), barHeight);
    // A value is the twip of the picture at the left edge of the view. The picture is 29500 wide
    // and the view 11895, so its right end is reached at 17605; the range goes 95 further there
    // and 60 before the left end.
    hscroll1_->setRange(-60, 17700);
    hscroll1_->setSingleStep(90);
    hscroll1_->setPageStep(600);
    connect(hscroll1_, &QScrollBar::valueChanged, this, &FrequencyWindow::scrolled);
    // 12500 puts 440 Hz, at 15900, 3400 twips in from the left edge.
    hscroll1_->setValue(kScrollAtLoad);
    scrolled(kScrollAtLoad);

    drawRuler({});
}

void FrequencyWindow::scrolled(int value) {
    picture2_->move(-TwipsToPixels(value), 0);
}

void FrequencyWindow::drawRuler(const std::vector<SpectrumPoint>& curve) {
    DrawSpectrumPicture(picture2_->surface(), curve, Ink());
}

void FrequencyWindow::fftWave(const AnalysisRequest& request) {
    const int n = static_cast<int>(request.samples.size());
    QString caption = tr("Frequency Analysis for first %1 Samples of %2 Selected.")
                          .arg(NumberText(n), request.secondsText);
    if (request.framesInFile < n) {
        caption += tr(" (The file holds %1 of them; the rest is taken as silence.)")
                       .arg(NumberText(static_cast<double>(request.framesInFile)));
    }
    setWindowTitle(caption);
    // RealFFT overwrites its input and the request is const, so it works on a copy.
    std::vector<double> x = request.samples;
    RealFFT(x);
    drawRuler(SpectrumCurve(SpectrumMagnitudes(x), request.sampleRate));
}

void FrequencyWindow::showReadout(double x) {
    const PitchReadout readout = ReadPitch(x);
    const QColor colour = FromVbColour(readout.onSemitone ? vbcolour::kBlue : vbcolour::kBlack);
    label2_->setText(NumberText(readout.pitch));
    label3_->setText(QString::fromLatin1(readout.note));
    SetTextColour(label2_, colour);
    SetTextColour(label3_, colour);
    label4_->setText(tr("Octave: ") + NumberText(readout.octave));
    // pixelAt takes the twips back to a pixel, the reverse of toUser in eventFilter, which keeps
    // the line under the pointer.
    line1_->move(picture2_->surface().pixelAt(x, 0).x(), 0);
    line1_->show();
}

bool FrequencyWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == picture2_ && event->type() == QEvent::MouseMove) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        showReadout(picture2_->surface().toUser(mouse->position()).x());
        // The move ends here. Other events, such as leaving the picture, go on to QWidget, so the
        // last readout and its line stay.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace virelo
