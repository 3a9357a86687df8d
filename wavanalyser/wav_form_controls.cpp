// The viewer's controls and where they sit, in twips.

#include <QApplication>
#include <QPalette>

#include "common/twips.h"
#include "wavanalyser/wav_form.h"
#include "wavanalyser/waveform_drawing.h"

namespace virelo {
namespace {

// Creates the viewer's widgets at fixed positions and keeps pointers to those whose contents or
// state change later. The small helpers each make one named child and set its place or look;
// buildControls calls them from the top of the form to the bottom, fills channels_ for the two
// views, and connects the buttons once they exist. Qt parents own the widgets, so the pointers to
// fixed captions are simply dropped. A second call would add a second set of children, so it has
// to run once per form.
constexpr int kPictureTop = 240;        // Picture2 inside Picture1
constexpr int kRightPictureTop = 1520;  // Picture5 inside Picture1
constexpr int kRowHeight = 255;

// Each value is converted alone, so a right edge in pixels is the converted x plus the converted
// width, not the conversion of their sum.
QRect Twips(int x, int y, int width, int height) {
    return {TwipsToPixels(x), TwipsToPixels(y), TwipsToPixels(width), TwipsToPixels(height)};
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect where,
                  bool boxed = false) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(where);
    if (boxed)
        label->setStyleSheet(
            QStringLiteral("QLabel { border: 1px solid black; padding-left: 2px; }"));
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QRect where) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(where);
    // In a dialog, an auto-default button with the focus is pressed by Enter; this turns that off.
    button->setAutoDefault(false);
    return button;
}

QFrame* MakeLine(QWidget* parent, const char* name, QColor colour) {
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    // A child widget fills its own background only with this flag set, and the fill takes the
    // palette's Window role, which is why the colour goes there.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    // Mouse events pass through to the canvas beneath, so the line cannot interrupt a click or a
    // drag.
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    // No geometry has been set, so the line must be placed before it is shown.
    line->hide();
    return line;
}

}  // namespace

void WavForm::buildControls() {
    const QPalette system = QApplication::palette();
    const QColor window = system.color(QPalette::Base);
    const QColor highlight = system.color(QPalette::Highlight);
    const QColor face = system.color(QPalette::Button);

    setMinimumSize(TwipsToPixels(10875, 5445));
    // Set on the form before its children exist, so that they inherit the 8 point size when they
    // are made.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    label1_ = MakeLabel(this, "Label1", {}, Twips(460, 120, 5000, kRowHeight));
    label3_ = MakeLabel(this, "Label3", {}, Twips(5960, 120, 3000, kRowHeight));
    label2_ = MakeLabel(this, "Label2", {}, Twips(8160, 120, 2400, kRowHeight));
    // The text ends at 8160 + 2400 = 10560 twips, level with the right edge of Picture1 (460 +
    // 10100).
    label2_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    picture1_ = new Canvas(TwipsToPixels(10100, 3000), 10100, 3000, face, this);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    picture1_->move(TwipsToPixels(460), TwipsToPixels(480));

    // One row per channel; the columns name the picture, the strip, the highlight, the picture's
    // line and the highlight's line, in that order.
    const char* pictureNames[2][5] = {{"Picture2", "Picture3", "Picture4", "Line1", "Line3"},
                                      {"Picture5", "Picture6", "Picture7", "Line2", "Line4"}};
    const QColor highlightBacks[2] = {highlight, QColor(0, 128, 128)};
    for (size_t c = 0; c < 2; ++c) {
        Channel& channel = channels_[c];
        const QSize size =
            TwipsToPixels(static_cast<int>(kWavePictureWidth), static_cast<int>(kWaveMonoHeight));
        channel.picture = new Canvas(size, kWavePictureWidth, kWaveMonoHeight, window, picture1_);
        channel.picture->setObjectName(QString::fromLatin1(pictureNames[c][0]));
        channel.picture->move(0, TwipsToPixels(c == 0 ? kPictureTop : kRightPictureTop));
        channel.picture->setFocusPolicy(Qt::StrongFocus);
        channel.picture->installEventFilter(this);
        // Made before the strip, its sibling, so the strip is stacked above it. Where the strip
        // covers the picture this line is hidden, and highlightLine takes its place.
        channel.line = MakeLine(channel.picture, pictureNames[c][3], Qt::black);

        // Qt clips a child to its parent, so the strip is a window onto the highlight canvas: its
        // size decides how much of the highlight is seen. It starts hidden and without a geometry.
        channel.strip = new QWidget(channel.picture);
        channel.strip->setObjectName(QString::fromLatin1(pictureNames[c][1]));
        channel.strip->hide();
        channel.highlight =
            new Canvas(size, kWavePictureWidth, kWaveMonoHeight, highlightBacks[c], channel.strip);
        channel.highlight->setObjectName(QString::fromLatin1(pictureNames[c][2]));
        // The highlight receives the mouse where it covers the picture, so the form has to filter
        // the events of both canvases.
        channel.highlight->installEventFilter(this);
        channel.highlightLine = MakeLine(channel.highlight, pictureNames[c][4], window);
    }
    channels_[1].picture->hide();

    label10_ = MakeLabel(this, "Label10", {}, Twips(460, 3540, 900, kRowHeight));
    label9_ = MakeLabel(this, "Label9", {}, Twips(1400, 3540, 1200, kRowHeight));
    MakeLabel(this, "Label7", tr("Frequency:"), Twips(460, 3840, 1440, kRowHeight), true);
    label8_ = MakeLabel(this, "Label8", {}, Twips(1900, 3840, 1000, kRowHeight), true);
    MakeLabel(this, "Label5", tr("Num of Samples:"), Twips(460, 4140, 1440, kRowHeight), true);
    label6_ = MakeLabel(this, "Label6(0)", {}, Twips(1900, 4140, 1000, kRowHeight), true);
    label14_ = MakeLabel(this, "Label14", {}, Twips(460, 4440, 2400, kRowHeight));

    // The selection table: a heading, three columns, two rows.
    const int columnX[4] = {3060, 4160, 5260, 6360};
    // Rows are 300 twips apart and 255 high, which leaves a gap of 45.
    const int rowY[3] = {3540, 3840, 4140};
    const char* names[12] = {"Label16(0)", "Label16(1)", "Label16(2)",  "Label16(3)",
                             "Label16(4)", "Label16(5)", "Label16(6)",  "Label16(7)",
                             "Label16(8)", "Label16(9)", "Label16(10)", "Label16(11)"};
    // The index picks both the object name and the slot in label16_, and it does not follow the
    // reading order. Index 4, for example, is column 1, row 1, at x 4160 and y 3840.
    auto cell = [&](int index, int column, int row, const QString& text) {
        // Equal to the distance between the columns (3060 + 1100 = 4160), so neighbouring boxes
        // touch.
        const int width = 1100;
        label16_[static_cast<size_t>(index)] = MakeLabel(
            this, names[index], text, Twips(columnX[column], rowY[row], width, kRowHeight), true);
    };
    cell(0, 0, 0, tr("Selection:"));
    cell(7, 1, 0, tr("Beginning"));
    cell(8, 2, 0, tr("End"));
    cell(9, 3, 0, tr("Total"));
    cell(10, 0, 1, tr("Samples"));
    cell(4, 1, 1, {});
    cell(5, 2, 1, {});
    cell(6, 3, 1, {});
    cell(11, 0, 2, tr("Time (sec)"));
    cell(1, 1, 2, {});
    cell(2, 2, 2, {});
    cell(3, 3, 2, {});

    const int buttonY = 4800;
    const int buttonWidth = 950;
    // Each step is 950 + 80 = 1030 twips. The last button, i = 6, starts at 6640 and ends at 7590,
    // just short of Frame1 at 7640.
    auto buttonAt = [&](int i) {
        return Twips(460 + i * (buttonWidth + 80), buttonY, buttonWidth, 375);
    };
    play_ = MakeButton(this, "Command1", tr("P&lay"), buttonAt(0));
    pause_ = MakeButton(this, "Command2", tr("Pa&use"), buttonAt(1));
    stop_ = MakeButton(this, "Command3", tr("&Stop"), buttonAt(2));
    playLoop_ = MakeButton(this, "Command4", tr("&Play Loop"), buttonAt(3));
    zoom_ = MakeButton(this, "Command6", tr("&Zoom"), buttonAt(4));
    restore_ = MakeButton(this, "Command7", tr("&Restore"), buttonAt(5));
    cancel_ = MakeButton(this, "Command8", tr("&Cancel"), buttonAt(6));

    frame1_ = new QGroupBox(tr("Analysis by FFT"), this);
    frame1_->setObjectName(QStringLiteral("Frame1"));
    frame1_->setGeometry(Twips(7640, 3480, 2920, 800));
    analyze_ = MakeButton(frame1_, "Command5", tr("&Analyze"), Twips(120, 300, 1000, 375));
    MakeLabel(frame1_, "Label18", tr("Samples Selected:"), Twips(1240, 200, 1600, 255));
    label19_ = MakeLabel(frame1_, "Label19", {}, Twips(1240, 470, 1100, kRowHeight));
    label19_->setStyleSheet(
        QStringLiteral("QLabel { border: 1px solid black; padding-left: 2px; color: red; }"));
    frame2_ = new QGroupBox(tr("Channel"), frame1_);
    frame2_->setObjectName(QStringLiteral("Frame2"));
    // The bottom edge is at 780 + 480 = 1260 twips inside a frame 800 high, so Frame1 has to grow
    // before this group can be seen whole.
    frame2_->setGeometry(Twips(120, 780, 2680, 480));
    option1_ = new QRadioButton(tr("Left"), frame2_);
    option1_->setObjectName(QStringLiteral("Option1"));
    option1_->setGeometry(Twips(200, 200, 1000, 255));
    option2_ = new QRadioButton(tr("Right"), frame2_);
    option2_->setObjectName(QStringLiteral("Option2"));
    option2_->setGeometry(Twips(1300, 200, 1000, 255));
    // Radio buttons with the same parent exclude each other, so one checked here means there is a
    // choice from the start.
    option1_->setChecked(true);
    frame2_->hide();

    connect(play_, &QPushButton::clicked, this, &WavForm::playClicked);
    connect(pause_, &QPushButton::clicked, this, &WavForm::pauseClicked);
    connect(stop_, &QPushButton::clicked, this, &WavForm::stopClicked);
    connect(playLoop_, &QPushButton::clicked, this, &WavForm::playLoopClicked);
    connect(zoom_, &QPushButton::clicked, this, &WavForm::zoomClicked);
    connect(restore_, &QPushButton::clicked, this, &WavForm::restoreClicked);
    connect(cancel_, &QPushButton::clicked, this, &WavForm::cancelClicked);
    connect(analyze_, &QPushButton::clicked, this, &WavForm::analyzeClicked);
}

}  // namespace virelo
