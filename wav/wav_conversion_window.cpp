/*
 * Lets the user pick a recording and have it turned into two WAV files without blocking the event
 * loop. startConversion goes through the file dialog, the output names and the overwrite
 * questions, then shows the wait window and hands the work to job_, whose finished signal leads to
 * conversionEnded. Success, failure, a refused question, a confirmed close and destruction in
 * mid-conversion all pass through becomeIdle, which undoes the busy state. waitShown_ records
 * whether this window has put the wait window up, so becomeIdle can be called at any stage.
 */
#include "wav/wav_conversion_window.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "common/twips.h"

namespace virelo {
namespace {

const QString kCaption = QStringLiteral("Virelo - conversione registrazione in file WAV");
const QString kWaitCaption = QStringLiteral("Virelo - attendere elaborazione in corso");
const QString kRecordingFilter = QStringLiteral("Text files (*.TXT)|*.txt");
const QString kLineBreak = QStringLiteral("\r\n");
constexpr int kMinWidthTwips = 7200;

// Decodes path bytes into text, the reverse of the QFile::encodeName call in startConversion.
// conversionEnded passes the whole completion message through it too, because that message carries
// both paths as bytes.
QString FromLocal(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The parent owns the button, so no caller deletes it. The size is fixed, so a layout places the
// button but cannot stretch it.
QPushButton* MakeButton(const QString& caption, const char* name, int widthTwips, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setFixedSize(TwipsToPixels(widthTwips, 495));
    return button;
}

// A disabled group of option buttons with its caption in dark blue
// (&H00C00000&); the first named choice is selected.
QGroupBox* MakeChoiceGroup(const QString& caption, const char* name,
                           const std::vector<std::pair<QString, const char*>>& choices,
                           int selected, QWidget* parent) {
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(QString::fromLatin1(name));
    group->setStyleSheet(QStringLiteral(
        "QGroupBox::title { color: rgb(0,0,192); subcontrol-origin: margin; left: 7px; }"
        "QGroupBox { font-weight: normal; border: 1px solid rgb(160,160,160); "
        "margin-top: 1.2ex; padding-top: 4px; }"));
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(2);
    for (size_t i = 0; i < choices.size(); ++i) {
        auto* option = new QRadioButton(choices[i].first, group);
        option->setObjectName(QString::fromLatin1(choices[i].second));
        // selected counts from 0: the 4 passed for the rates checks the fifth entry, 8000. Radio
        // buttons with the same parent exclude each other, so one stays checked.
        option->setChecked(static_cast<int>(i) == selected);
        layout->addWidget(option);
    }
    layout->addStretch(1);
    // Disabling the group disables the option buttons inside it as well.
    group->setEnabled(false);
    return group;
}

}  // namespace

WavConversionWindow::WavConversionWindow(Dialogs& dialogs, WaitWindow& wait, QWidget* owner)
    : QWidget(owner, Qt::Window), dialogs_(dialogs), wait_(wait) {
    setObjectName(QStringLiteral("Conv2WAV"));
    setWindowTitle(kCaption);
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    startButton_ = MakeButton(QStringLiteral("Converti registrazione in file WAV"), "cmd_startWAV",
                              3375, this);
    exitButton_ = MakeButton(QStringLiteral("Esci"), "cmdExit", 1215, this);
    connect(startButton_, &QPushButton::clicked, this, &WavConversionWindow::startConversion);
    connect(exitButton_, &QPushButton::clicked, this, &QWidget::close);
    connect(&job_, &WavConversionJob::finished, this, &WavConversionWindow::conversionEnded);

    // Both buttons must exist by now, since buildFormatGroups puts them in its bottom row.
    buildFormatGroups();
    // Takes the size the layout asks for; the fixed size below keeps this height and widens the
    // window only if it is narrower than the minimum.
    adjustSize();
    // Wide enough for the caption to show whole in a title bar.
    setFixedSize(std::max(width(), TwipsToPixels(kMinWidthTwips)), height());
    // Centres on the owner's frame: with its centre at (800, 500), a window of 480 by 300 goes to
    // (560, 350). Without an owner the position is left to the window system.
    if (owner != nullptr)
        move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
}

WavConversionWindow::~WavConversionWindow() {
    // The program is ending with a conversion under way: its temporary
    // files go, the pointer and the please-wait window are given back.
    if (job_.running()) {
        // The child buttons still exist here, because QWidget's destructor deletes them later, so
        // becomeIdle may use startButton_. It also uses wait_, which must therefore outlive this
        // window.
        job_.abandon();
        becomeIdle();
    }
}

// The output format is fixed at 8000 samples a second, mono, 8 bits; its
// choices are shown, disabled.
void WavConversionWindow::buildFormatGroups() {
    QGroupBox* rates = MakeChoiceGroup(QStringLiteral("Hz"), "Frame1",
                                       {{QStringLiteral("48000"), "freq1"},
                                        {QStringLiteral("44100"), "freq2"},
                                        {QStringLiteral("22050"), "freq3"},
                                        {QStringLiteral("11025"), "freq4"},
                                        {QStringLiteral("8000"), "freq5"}},
                                       4, this);
    QGroupBox* channels = MakeChoiceGroup(
        QStringLiteral("Channel"), "Frame2",
        {{QStringLiteral("Mono"), "canali1"}, {QStringLiteral("Stereo"), "canali2"}}, 0, this);
    QGroupBox* bits =
        MakeChoiceGroup(QStringLiteral("Bits"), "Frame3",
                        {{QStringLiteral("8"), "bit1"}, {QStringLiteral("16"), "bit2"}}, 0, this);
    for (QGroupBox* group : {rates, channels, bits})
        group->setFixedWidth(TwipsToPixels(1335));

    auto* groups = new QHBoxLayout;
    groups->setSpacing(TwipsToPixels(120));
    groups->addWidget(rates);
    groups->addWidget(channels, 0, Qt::AlignTop);
    groups->addWidget(bits, 0, Qt::AlignTop);
    groups->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(startButton_);
    buttons->addStretch(1);
    buttons->addWidget(exitButton_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(TwipsToPixels(240), TwipsToPixels(240), TwipsToPixels(240),
                               TwipsToPixels(240));
    layout->setSpacing(TwipsToPixels(240));
    layout->addLayout(groups);
    layout->addLayout(buttons);
}

void WavConversionWindow::startConversion() {
    // The slot is public and can be called without the button, so the button's disabled state
    // alone would not keep out a second start.
    if (job_.running())
        return;
    // From here on each early return must call becomeIdle, or the button would stay disabled.
    startButton_->setEnabled(false);
    const QString chosen = dialogs_.openFile(kRecordingFilter);
    if (chosen.trimmed().isEmpty()) {
        becomeIdle();
        return;
    }
    // The job and the output names work on file-system bytes, so the chosen text is encoded once
    // here and decoded again only for display.
    const std::string recording = QFile::encodeName(chosen).toStdString();
    Result<WavOutputNames> names = WavOutputNamesFor(recording);
    if (!names.ok()) {
        becomeIdle();
        dialogs_.inform(QString::fromStdString(names.message()), BoxIcon::Exclamation);
        return;
    }
    const WavOutputNames& outputs = names.value();
    // Asked before the wait window and the hourglass appear, so a refusal has no busy display to
    // undo.
    if (!mayReplaceOutputs(outputs)) {
        becomeIdle();
        return;
    }

    wait_.showWaiting(kWaitCaption);
    waitShown_ = true;
    setCursor(Qt::WaitCursor);
    // A start that fails is reported through the same path as a conversion that fails later, which
    // also takes down the wait window just shown.
    Status status = job_.start(outputs, recording);
    if (!status.ok())
        conversionEnded(status);
}

// Files of the output names are replaced only when the user says so.
bool WavConversionWindow::mayReplaceOutputs(const WavOutputNames& outputs) {
    // Each output that exists gets its own question, ripple first, and the first No ends the
    // matter. If only the tide file exists, a single question is asked.
    for (const std::string& output : {outputs.ripple, outputs.tide}) {
        const QString path = FromLocal(output);
        if (!QFileInfo::exists(path))
            continue;
        if (!dialogs_.askYesNo(QStringLiteral("Il file ") + path + QStringLiteral(" esiste già.") +
                                   kLineBreak + QStringLiteral("Vuoi sostituirlo?"),
                               BoxIcon::Exclamation, DefaultAnswer::No)) {
            return false;
        }
    }
    return true;
}

void WavConversionWindow::conversionEnded(const Status& status) {
    // Goes first so that the message box appears with the wait window gone and the normal pointer
    // back.
    becomeIdle();
    if (status.ok()) {
        // The names come from the job because startConversion's local copy is gone once the
        // conversion has run on from the event loop.
        const WavOutputNames& outputs = job_.outputs();
        dialogs_.inform(FromLocal(ConversionCompleteMessage(outputs)));
    } else {
        dialogs_.inform(QStringLiteral("Conversione in formato WAV non riuscita:") + kLineBreak +
                            QString::fromStdString(status.message()),
                        BoxIcon::Critical);
    }
}

// Idle again: normal pointer, no please-wait window, the start button
// enabled.
void WavConversionWindow::becomeIdle() {
    unsetCursor();
    // Hides the wait window only if this window showed it, since other parts of the program may be
    // using it. Calls made before it was shown, as after a cancelled file dialog, leave it alone.
    if (waitShown_) {
        waitShown_ = false;
        wait_.hideWaiting();
    }
    startButton_->setEnabled(true);
}

void WavConversionWindow::enableStart() {
    if (!job_.running())
        startButton_->setEnabled(true);
}

void WavConversionWindow::closeEvent(QCloseEvent* event) {
    if (job_.running()) {
        if (!dialogs_.askYesNo(QStringLiteral("La conversione in formato WAV è in corso: "
                                              "interromperla? I file WAV non verranno scritti."),
                               BoxIcon::Question, DefaultAnswer::No)) {
            // An ignored close event keeps the window open, and the conversion carries on.
            event->ignore();
            return;
        }
        // Abandoning comes before becomeIdle, so the start button is not enabled while the old job
        // still runs.
        job_.abandon();
        becomeIdle();
    }
    event->accept();
}

}  // namespace virelo
