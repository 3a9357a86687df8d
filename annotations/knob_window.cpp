/*
 * Builds and runs a small tool window of four dials with a value box over each, whose positions
 * are saved per recording. A table of places in twips drives the constructor, which makes a dial,
 * a box and a label from each row, links the dial to its box and sizes the window around the
 * result. The dials hold the values: knobs() reads them, setKnobs() writes them, and save() hands
 * them to the annotation store under the current recording's title. Show and activation events
 * lead to place(), which moves the window back to its spot by the main window.
 */
#include "annotations/knob_window.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include "annotations/recording_notes.h"
#include "common/twips.h"
#include "common/vb_colour.h"
#include "common/widget_style.h"
#include "common/window_flags.h"

namespace virelo {
namespace {

const QString kFilter = QStringLiteral("Text files (*.TXT)|*.txt");
const QString kKnobsSaved = QStringLiteral("Regolazioni salvate");

// VB colours keep blue in the high byte and red in the low one, so 0xC00000 is a blue; read as RGB
// it would be a red.
constexpr uint32_t kDarkBlue = 0xC00000;
constexpr uint32_t kLabelGreen = 0x008000;

// Place and size of a control, in twips.
struct TwipsRect {
    int x, y, width, height;
};

// One row of the window's table. The box and the label have just a corner here, because ValueBox
// and RangeLabel work out their sizes.
struct KnobLayout {
    const char* dialName;
    const char* boxName;
    const char* labelName;
    TwipsRect dial;
    int boxX, boxY;
    int labelX, labelY;
    uint32_t colour;
};

// In the order of KnobWindow::Knob.
constexpr KnobLayout kKnobs[] = {
    {"DialG1",
     "tx_Gmanop1",
     "Label1",
     {120, 360, 975, 975},
     520,
     720,
     360,
     1320,
     vbcolour::kYellow},
    {"DialG2",
     "tx_Gmanop2",
     "Label3",
     {120, 1560, 975, 975},
     520,
     1920,
     360,
     2520,
     vbcolour::kYellow},
    {"DialR1",
     "tx_Rmanop1",
     "Label2",
     {1440, 360, 855, 975},
     1790,
     720,
     1650,
     1320,
     vbcolour::kRed},
    {"DialR2",
     "tx_Rmanop2",
     "Label4",
     {1440, 1560, 855, 975},
     1790,
     1920,
     1650,
     2520,
     vbcolour::kRed},
};
constexpr int kBoxTwips = 255;
constexpr TwipsRect kSaveButton{1080, 0, 735, 255};
constexpr TwipsRect kExitButton{1800, 0, 735, 255};

QRect Pixels(const TwipsRect& r) {
    return {TwipsToPixels(r.x), TwipsToPixels(r.y), TwipsToPixels(r.width),
            TwipsToPixels(r.height)};
}

QPushButton* Button(const QString& caption, const char* name, const TwipsRect& place,
                    QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setGeometry(Pixels(place));
    return button;
}

// A borderless box at the knob's centre that shows its value: bold 12-point
// dark blue on the knob's colour, wide enough for "11".
QLineEdit* ValueBox(const KnobLayout& knob, QWidget* parent) {
    // The "0" matches the position of a new dial. The constructor sets the range before it
    // connects the box, so no signal would correct another text.
    auto* box = new QLineEdit(QStringLiteral("0"), parent);
    box->setObjectName(QString::fromLatin1(knob.boxName));
    QFont font = box->font();
    font.setPointSize(12);
    font.setBold(true);
    box->setFont(font);
    box->setFrame(false);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    // The box shows the value; the knob under it takes the wheel and the
    // clicks.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setAlignment(Qt::AlignCenter);
    box->setTextMargins(0, 0, 0, 0);
    box->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; color: %2; border: none; "
                                      "padding: 0px; }")
                           .arg(ColourCss(knob.colour), ColourCss(kDarkBlue)));
    // The box is widened evenly on both sides so that it stays centred on its place in the table.
    // With a side of 17 pixels and a text 20 wide, the width is 22 and the box moves (22 - 17) / 2
    // = 2 pixels left.
    int side = TwipsToPixels(kBoxTwips);
    int width = std::max(side, QFontMetrics(font).horizontalAdvance(QStringLiteral("11")) + 2);
    box->setGeometry(TwipsToPixels(knob.boxX) - (width - side) / 2, TwipsToPixels(knob.boxY), width,
                     side);
    return box;
}

QLabel* RangeLabel(const KnobLayout& knob, QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("0 - 11"), parent);
    label->setObjectName(QString::fromLatin1(knob.labelName));
    QFont font = label->font();
    font.setPointSize(8);
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(ColourCss(kLabelGreen)));
    // No layout manages the label, so it must take its text's size here; the constructor reads its
    // geometry to size the window.
    label->adjustSize();
    label->move(TwipsToPixels(knob.labelX), TwipsToPixels(knob.labelY));
    return label;
}

}  // namespace

// Adds width and height instead of using right() and bottom(), which in QRect lie one pixel short
// of the edge. A main frame at (100, 50) of 800 by 600 gives (100, 650); a band graph frame at
// left 100, 300 wide, changes x to 400 and leaves y alone.
QPoint KnobWindowPosition(const QRect& mainFrame, const std::optional<QRect>& bandGraphFrame) {
    int left = bandGraphFrame ? bandGraphFrame->left() + bandGraphFrame->width() : mainFrame.left();
    return {left, mainFrame.top() + mainFrame.height()};
}

// The dials, boxes, labels and buttons are children of this window, which deletes them, so the
// arrays hold plain pointers. Parts keeps references: the dialogs, the store and the current
// recording must outlive the window.
KnobWindow::KnobWindow(Parts parts, QWidget* mainWindow, QWidget* bandGraph)
    : QWidget(mainWindow, kToolWindow),
      parts_(std::move(parts)),
      mainWindow_(mainWindow),
      bandGraph_(bandGraph) {
    setObjectName(QStringLiteral("frm_regolazioni"));
    setWindowTitle(QStringLiteral("Regolazione manopole"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* save = Button(QStringLiteral("Salva"), "cmd_salva", kSaveButton, this);
    auto* exit = Button(QStringLiteral("Esci"), "cmd_esci", kExitButton, this);
    connect(save, &QPushButton::clicked, this, &KnobWindow::save);
    // hide() sends no close event, so WA_DeleteOnClose does not act and the knob positions survive
    // until the window is shown again.
    connect(exit, &QPushButton::clicked, this, &QWidget::hide);

    QRect contents = save->geometry().united(exit->geometry());
    // The row number doubles as the Knob value under which the dial and box are stored, so the
    // table and the enum must change together.
    for (size_t i = 0; i < std::size(kKnobs); ++i) {
        const KnobLayout& knob = kKnobs[i];
        auto* dial = new KnobDial(FromVbColour(knob.colour), FromVbColour(vbcolour::kBlue), this);
        dial->setObjectName(QString::fromLatin1(knob.dialName));
        dial->setRange(kKnobMinimum, kKnobMaximum);
        dial->setGeometry(Pixels(knob.dial));
        QLineEdit* box = ValueBox(knob, this);
        QLabel* label = RangeLabel(knob, this);
        // The box is the connection's context object: Qt drops the connection when the box is
        // destroyed, and the captured pointer is not used after that.
        connect(dial, &QDial::valueChanged, box,
                [box](int value) { box->setText(QString::number(value)); });
        dials_[i] = dial;
        boxes_[i] = box;
        contents = contents.united(dial->geometry()).united(label->geometry());
    }
    // The boxes lie over the knobs' centres.
    for (QLineEdit* box : boxes_)
        box->raise();
    // The knobs come first for the keyboard, G1 has it when the window opens.
    QWidget::setTabOrder(dials_[G1], dials_[R1]);
    // Each call places its second widget right after its first, so the chain must be built from
    // the front. The buttons were created before the dials and would otherwise come first.
    QWidget::setTabOrder(dials_[R1], dials_[G2]);
    QWidget::setTabOrder(dials_[G2], dials_[R2]);
    QWidget::setTabOrder(dials_[R2], save);
    QWidget::setTabOrder(save, exit);
    dials_[G1]->setFocus();
    // right() and bottom() name the last pixel inside the contents, so adding 3 leaves a margin of
    // two pixels.
    setFixedSize(contents.right() + 3, contents.bottom() + 3);
}

KnobSettings KnobWindow::knobs() const {
    auto value = [this](Knob knob) { return static_cast<std::int16_t>(dials_[knob]->value()); };
    return {value(G1), value(G2), value(R1), value(R2)};
}

// Each box is filled from the dial, not from the argument, because the dial limits a value to its
// range: 15 would be shown as 11, which is also what knobs() returns.
void KnobWindow::setKnobs(const KnobSettings& knobs) {
    dials_[G1]->setValue(knobs.g1);
    dials_[G2]->setValue(knobs.g2);
    dials_[R1]->setValue(knobs.r1);
    dials_[R2]->setValue(knobs.r2);
    // A value the knob already had raises no change: the boxes are set too.
    for (size_t i = 0; i < dials_.size(); ++i)
        boxes_[i]->setText(QString::number(dials_[i]->value()));
}

void KnobWindow::save() {
    if (parts_.current.empty()) {
        QString chosen = parts_.dialogs.openFile(kFilter);
        // A cancelled choice, a missing callback or a refused file ends the save without a message
        // here; the callback has already told the user why it refused.
        if (chosen.isEmpty() || !parts_.adoptRecording || !parts_.adoptRecording(chosen))
            return;
        // Checked again because the title below is read from the current recording, which adopting
        // the file is expected to have set.
        if (parts_.current.empty())
            return;
    }
    // The values come from the knobs.
    Status saved = SaveKnobSettings(parts_.annotations, parts_.current.title(), knobs());
    // On failure the dials keep their positions, so "Salva" can be pressed again.
    if (!saved.ok()) {
        parts_.dialogs.inform(QString::fromStdString(saved.message()), BoxIcon::Exclamation);
        return;
    }
    parts_.dialogs.inform(kKnobsSaved);
}

// Both window pointers are QPointers and turn null when their window is destroyed. Frame geometry
// is used throughout because move() also places the frame, title bar included.
void KnobWindow::place() {
    if (!mainWindow_)
        return;
    std::optional<QRect> graph;
    if (bandGraph_ && bandGraph_->isVisible())
        graph = bandGraph_->frameGeometry();
    move(KnobWindowPosition(mainWindow_->frameGeometry(), graph));
}

// Placing on activation means that a window the user has dragged away returns at its next
// activation. The event still goes to QWidget, which needs it for its own handling.
bool KnobWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        place();
    return QWidget::event(event);
}

}  // namespace virelo
