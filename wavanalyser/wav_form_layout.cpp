// The viewer's controls in their layouts, sized in twips.

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPalette>
#include <QVBoxLayout>

#include <algorithm>

#include "common/canvas.h"
#include "common/elided_label.h"
#include "common/twips.h"
#include "wavanalyser/wav_form.h"
#include "wavanalyser/waveform_drawing.h"

namespace virelo {
namespace {

// Builds the viewer's widgets inside Qt layouts, so that rows can adapt to the font while the wave
// area keeps a fixed size. The constructor makes the analysis frame, has one build method for each
// remaining part return a finished widget, and stacks them: file row, wave area, then a grid with
// details, buttons and analysis. The build methods also store the pointers that the other methods
// use, so connectControls and empty run after them. Every widget has a Qt parent that owns it.
constexpr int kRowHeight = 255;
constexpr int kTickRulerHeight = 240;  // above the waveform, in the wave area
constexpr int kChannelGap = 40;        // between the left and the right view

// Made inside its parent, so that it takes the window's font before its
// style sheet is applied.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int widthTwips,
                  bool boxed = false) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    if (boxed)
        label->setStyleSheet(
            QStringLiteral("QLabel { border: 1px solid black; padding-left: 2px; }"));
    // Wider than its twips where the font needs it: a caption is never cut.
    label->ensurePolished();
    // The hint is read after polishing, so it includes the border and padding of the style sheet.
    // The width is then fixed: a label made with no text gets its twips, and longer text set later
    // does not widen it.
    const int width = std::max(TwipsToPixels(widthTwips), label->sizeHint().width());
    label->setFixedSize(width, TwipsToPixels(kRowHeight));
    return label;
}

// Unlike a label, a button keeps the given width whatever its caption needs.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text,
                        int widthTwips = 950) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(TwipsToPixels(widthTwips, 375));
    button->setAutoDefault(false);
    return button;
}

// Rows of labels 45 twips apart, the labels of a row side by side.
constexpr int kRowGap = 45;

// Appends one row to rows, which takes ownership of it; the returned pointer is for further
// changes and must not be deleted. The labels should already be children of the widget that rows
// lays out.
QHBoxLayout* LabelRow(QVBoxLayout* rows, std::initializer_list<QLabel*> labels, int gapTwips) {
    auto* row = new QHBoxLayout;
    row->setSpacing(TwipsToPixels(gapTwips));
    for (QLabel* label : labels)
        row->addWidget(label);
    // The stretch takes up the spare width, so the labels stay together at the left.
    row->addStretch(1);
    rows->addLayout(row);
    return row;
}

}  // namespace

QWidget* WavForm::buildFileRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(TwipsToPixels(500));
    fileName_ = new ElidedLabel(row);
    fileName_->setObjectName(QStringLiteral("Label1"));
    // A long name gives way to the other two, down to 1500 twips.
    fileName_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // With the Maximum policy the size hint is the upper limit, and this is the lower one; between
    // them the name shrinks when the row is short of room.
    fileName_->setMinimumWidth(TwipsToPixels(1500));
    fileModified_ = new QLabel(row);
    fileModified_->setObjectName(QStringLiteral("Label3"));
    fileSize_ = new QLabel(row);
    fileSize_->setObjectName(QStringLiteral("Label2"));
    fileSize_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(fileName_);
    layout->addWidget(fileModified_);
    // Spare width collects here, which pushes the file size to the right end of the row.
    layout->addStretch(1);
    layout->addWidget(fileSize_);
    row->setFixedHeight(TwipsToPixels(kRowHeight));
    return row;
}

// The tick marks above the waveform, then one view per channel.
QWidget* WavForm::buildWaveArea() {
    const QPalette system = QApplication::palette();
    const QColor window = system.color(QPalette::Base);
    const QColor highlight = system.color(QPalette::Highlight);
    const QColor titleText = system.color(QPalette::HighlightedText);
    const QColor face = system.color(QPalette::Button);
    const QColor desktop(0, 128, 128);

    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("Picture1"));
    // Fixed, so resizing the form leaves the scale of the waveform alone. The ruler, the two views
    // and the gap between them have to fit into the 3000 twips of height.
    area->setFixedSize(TwipsToPixels(10100, 3000));
    area->setAutoFillBackground(true);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Window, face);
    area->setPalette(palette);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* ruler =
        new Canvas(TwipsToPixels(10100, kTickRulerHeight), 10100, kTickRulerHeight, face, area);
    ruler->setObjectName(QStringLiteral("TickMarks"));
    // Drawn once, while the form is being built: the call takes a height and a colour and nothing
    // that depends on a file.
    DrawWaveTickMarks(ruler->surface(), kTickRulerHeight, Qt::black);
    layout->addWidget(ruler);

    // A factor of 115 makes the guide colour slightly darker than the button face, by dividing its
    // brightness by 1.15.
    const QColor guide = face.darker(115);
    // Filled by position, so the order must follow the members of WaveformColours; swapping two
    // colours would still compile. The channels differ in the second, third and fourth entries.
    const WaveformColours colours[2] = {
        {window, highlight, highlight, titleText, guide, Qt::black, window},
        {window, desktop, desktop, window, guide, Qt::black, window},
    };
    const char* names[2] = {"Picture2", "Picture5"};
    for (int c = 0; c < 2; ++c) {
        WaveformView* view = new WaveformView(colours[c], area);
        view->setObjectName(QString::fromLatin1(names[c]));
        // The index is the channel: 0 is left and 1 is right. showPlayLine relies on this when it
        // leaves out view 1 for a file that is not stereo.
        views_[static_cast<size_t>(c)] = view;
        if (c == 1)
            layout->addSpacing(TwipsToPixels(kChannelGap));
        layout->addWidget(view);
    }
    // A hidden widget takes no room in a layout, and the stretch below it keeps the left view in
    // place under the ruler whether or not the right one shows.
    views_[1]->hide();
    layout->addStretch(1);
    return area;
}

// The format on the left, the selection table beside it.
QWidget* WavForm::buildDetails() {
    auto* details = new QWidget(this);
    auto* row = new QHBoxLayout(details);
    row->setContentsMargins(0, TwipsToPixels(60), 0, 0);
    row->setSpacing(TwipsToPixels(160));

    auto* format = new QWidget(details);
    auto* rows = new QVBoxLayout(format);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(TwipsToPixels(kRowGap));
    // These five start empty, so their widths come from the twips given here and must be enough
    // for the values set later.
    bits_ = MakeLabel(format, "Label10", {}, 900);
    channels_ = MakeLabel(format, "Label9", {}, 1200);
    sampleRate_ = MakeLabel(format, "Label8", {}, 1000, true);
    frames_ = MakeLabel(format, "Label6(0)", {}, 1000, true);
    length_ = MakeLabel(format, "Label14", {}, 2400);
    LabelRow(rows, {bits_, channels_}, 40);
    QLabel* frequency = MakeLabel(format, "Label7", tr("Frequency:"), 1440, true);
    QLabel* samples = MakeLabel(format, "Label5", tr("Num of Samples:"), 1440, true);
    // One column: the wider caption sets both.
    const int captionWidth = std::max(frequency->width(), samples->width());
    // Both rows have a gap of 0, so equal captions make the two value boxes start at the same x,
    // touching their captions. Without this, a large font could widen one caption and put its
    // value out of line.
    frequency->setFixedWidth(captionWidth);
    samples->setFixedWidth(captionWidth);
    LabelRow(rows, {frequency, sampleRate_}, 0);
    LabelRow(rows, {samples, frames_}, 0);
    LabelRow(rows, {length_}, 0);
    rows->addStretch(1);
    row->addWidget(format, 0, Qt::AlignTop);

    // A heading row and column, then the frames and the seconds.
    auto* selection = new QWidget(details);
    auto* table = new QGridLayout(selection);
    table->setContentsMargins(0, 0, 0, 0);
    table->setHorizontalSpacing(0);
    table->setVerticalSpacing(TwipsToPixels(kRowGap));
    // Keeps the cells packed in the top left corner instead of spreading them over spare room.
    table->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Takes the column before the line, while addWidget wants the row first, hence the swap.
    // cell("Label16(5)", 2, 1) is the End column in the Samples line.
    auto cell = [&](const char* name, int column, int line, const QString& text = {}) {
        QLabel* label = MakeLabel(selection, name, text, 1100, true);
        table->addWidget(label, line, column);
        return label;
    };
    cell("Label16(0)", 0, 0, tr("Selection:"));
    cell("Label16(7)", 1, 0, tr("Beginning"));
    cell("Label16(8)", 2, 0, tr("End"));
    cell("Label16(9)", 3, 0, tr("Total"));
    cell("Label16(10)", 0, 1, tr("Samples"));
    // Cells whose text changes are kept in table_; headings are left to their parent. The numbers
    // in the names do not follow the reading order, so go by column and line.
    table_.beginning = cell("Label16(4)", 1, 1);
    table_.end = cell("Label16(5)", 2, 1);
    table_.total = cell("Label16(6)", 3, 1);
    cell("Label16(11)", 0, 2, tr("Time (sec)"));
    table_.startSeconds = cell("Label16(1)", 1, 2);
    table_.endSeconds = cell("Label16(2)", 2, 2);
    table_.totalSeconds = cell("Label16(3)", 3, 2);
    row->addWidget(selection, 0, Qt::AlignTop);
    row->addStretch(1);
    return details;
}

QWidget* WavForm::buildButtons() {
    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(TwipsToPixels(80));
    // Each caption has its own Alt key: L, U, S, P, Z, R and C here, and A on the analysis button.
    // A new caption needs a letter that is still free.
    play_ = MakeButton(buttons, "Command1", tr("P&lay"));
    pause_ = MakeButton(buttons, "Command2", tr("Pa&use"));
    stop_ = MakeButton(buttons, "Command3", tr("&Stop"));
    playLoop_ = MakeButton(buttons, "Command4", tr("&Play Loop"));
    zoom_ = MakeButton(buttons, "Command6", tr("&Zoom"));
    restore_ = MakeButton(buttons, "Command7", tr("&Restore"));
    cancel_ = MakeButton(buttons, "Command8", tr("&Cancel"));
    // The order of this list is the order on screen.
    for (QPushButton* button : {play_, pause_, stop_, playLoop_, zoom_, restore_, cancel_})
        row->addWidget(button);
    row->addStretch(1);
    return buttons;
}

// The analysis frame sits right of the details and the buttons; its channel
// choice shows for a stereo file only.
WavForm::WavForm(Dialogs& dialogs, std::unique_ptr<AudioOutput> player, QWidget* parent)
    : QWidget(parent),
      dialogs_(dialogs),
      player_(std::move(player)),
      selection_(kWavePictureWidth) {
    setObjectName(QStringLiteral("WavForm"));
    setMinimumSize(TwipsToPixels(10875, 5445));
    // The font comes before any control is made, because MakeLabel measures its text at once and
    // fixes the width from it.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    // The analysis frame keeps its controls where they were placed in it.
    analysis_ = new QGroupBox(tr("Analysis by FFT"), this);
    analysis_->setObjectName(QStringLiteral("Frame1"));
    // Tall enough for the button and the count. The channel group below starts at 780 and ends at
    // 1260 twips, so this fixed size has to be raised when the group is shown.
    analysis_->setFixedSize(TwipsToPixels(2920, 800));
    analyze_ = MakeButton(analysis_, "Command5", tr("&Analyze"), 1000);
    analyze_->move(TwipsToPixels(120), TwipsToPixels(300));
    QLabel* selected = MakeLabel(analysis_, "Label18", tr("Samples Selected:"), 1600);
    selected->move(TwipsToPixels(1240), TwipsToPixels(200));
    analysisSizeText_ = MakeLabel(analysis_, "Label19", {}, 1100);
    analysisSizeText_->move(TwipsToPixels(1240), TwipsToPixels(470));
    // Made unboxed and styled here, because this sheet adds the red text to the border that
    // MakeLabel would have set.
    analysisSizeText_->setStyleSheet(
        QStringLiteral("QLabel { border: 1px solid black; padding-left: 2px; color: red; }"));
    channelChoice_ = new QGroupBox(tr("Channel"), analysis_);
    channelChoice_->setObjectName(QStringLiteral("Frame2"));
    channelChoice_->setGeometry(TwipsToPixels(120), TwipsToPixels(780), TwipsToPixels(2680),
                                TwipsToPixels(480));
    leftChannel_ = new QRadioButton(tr("Left"), channelChoice_);
    leftChannel_->setObjectName(QStringLiteral("Option1"));
    leftChannel_->setGeometry(TwipsToPixels(200), TwipsToPixels(200), TwipsToPixels(1000),
                              TwipsToPixels(255));
    rightChannel_ = new QRadioButton(tr("Right"), channelChoice_);
    rightChannel_->setObjectName(QStringLiteral("Option2"));
    rightChannel_->setGeometry(TwipsToPixels(1300), TwipsToPixels(200), TwipsToPixels(1000),
                               TwipsToPixels(255));
    // The two buttons share a parent and so exclude each other; the left channel is the choice
    // until the user changes it.
    leftChannel_->setChecked(true);
    channelChoice_->hide();

    auto* lower = new QGridLayout;
    lower->setContentsMargins(0, 0, 0, 0);
    lower->setHorizontalSpacing(TwipsToPixels(180));
    lower->setVerticalSpacing(TwipsToPixels(100));
    lower->addWidget(buildDetails(), 0, 0, Qt::AlignLeft | Qt::AlignTop);
    lower->addWidget(buildButtons(), 1, 0, Qt::AlignLeft | Qt::AlignTop);
    // Spans both rows, beside the details and the buttons, so its height does not push the buttons
    // down.
    lower->addWidget(analysis_, 0, 1, 2, 1, Qt::AlignLeft | Qt::AlignTop);
    // Column 2 and row 2 hold nothing; they take the spare room, so the real cells stay at the top
    // left.
    lower->setColumnStretch(2, 1);
    lower->setRowStretch(2, 1);

    auto* layout = new QVBoxLayout(this);
    // The margins and the wave area need 460 + 10100 + 300 = 10860 twips, which fits the minimum
    // width of 10875.
    layout->setContentsMargins(TwipsToPixels(460), TwipsToPixels(120), TwipsToPixels(300),
                               TwipsToPixels(120));
    layout->setSpacing(0);
    layout->addWidget(buildFileRow());
    layout->addSpacing(TwipsToPixels(105));
    layout->addWidget(buildWaveArea(), 0, Qt::AlignLeft);
    // Gives the grid its owner, and with a stretch of 1 also the height left over by the fixed
    // rows above.
    layout->addLayout(lower, 1);

    // Needs the control pointers, which are set by now; the build methods called above assign
    // them.
    connectControls();
    setWindowTitle(tr("Waveform Viewer"));
    empty();
}

}  // namespace virelo
