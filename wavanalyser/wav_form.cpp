#include "wavanalyser/wav_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMouseEvent>
#include <cmath>

#include "common/locale_number.h"
#include "common/twips.h"
#include "wavanalyser/analysis_samples.h"
#include "wavanalyser/frame_reader.h"
#include "wavanalyser/sample_layout.h"
#include "wavanalyser/wait_cursor.h"
#include "wavanalyser/waveform_drawing.h"

namespace virelo {
namespace {

const QString kFormatError = QStringLiteral("Error!!");

std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// A duration in seconds rounded half up to whole milliseconds.
double ToMilliseconds(double seconds) {
    const double thousandths = std::floor(seconds * 1000);
    return (thousandths + (seconds * 1000 - thousandths >= 0.5 ? 1 : 0)) / 1000;
}

QString Seconds(int64_t ms) {
    return NumberText(static_cast<double>(ms) / 1000.0);
}

QString Count(int64_t value) {
    return NumberText(static_cast<double>(value));
}

}  // namespace

WavForm::WavForm(Dialogs& dialogs, std::unique_ptr<AudioOutput> player, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), player_(std::move(player)), model_(kWavePictureWidth) {
    setObjectName(QStringLiteral("WavForm"));
    buildControls();
    connect(player_.get(), &AudioOutput::positionChanged, this, &WavForm::positionChanged);
    connect(player_.get(), &AudioOutput::wrapped, this, &WavForm::loopWrapped);
    connect(player_.get(), &AudioOutput::failed, this, &WavForm::playFailed);
    connect(player_.get(), &AudioOutput::finished, this, &WavForm::endOfPlay);
    setWindowTitle(tr("Waveform Viewer"));
    InitStart();
    option1_->setChecked(true);
    frame2_->hide();
    frame1_->resize(frame1_->width(), TwipsToPixels(800));
}

WavForm::~WavForm() {
    player_->disconnect(this);
    player_->stop();
}

void WavForm::closeEvent(QCloseEvent* event) {
    player_->disconnect(this);
    player_->stop();
    event->accept();
}

void WavForm::InitStart() {
    setWindowTitle(QString());
    model_.reset();
    loopPlay_ = false;
    fileLoaded_ = false;
    mouseEnabled_ = true;
    analysisSize_.reset();
    for (Channel& channel : channels_) {
        channel.strip->hide();
        channel.line->hide();
        channel.highlightLine->hide();
    }
    clearPictures();
    for (QLabel* label :
         {label1_, label2_, label3_, label10_, label9_, label8_, label6_, label14_, label19_})
        label->clear();
    for (int i = 1; i <= 6; ++i)
        label16_[static_cast<size_t>(i)]->clear();
}

void WavForm::clearPictures() {
    for (Channel& channel : channels_) {
        channel.picture->surface().clear();
        channel.highlight->surface().clear();
    }
}

void WavForm::setPictureHeights(bool stereo) {
    const double height = stereo ? kWaveStereoHeight : kWaveMonoHeight;
    const QSize size = TwipsToPixels(static_cast<int>(kWavePictureWidth), static_cast<int>(height));
    for (size_t c = 0; c < channels_.size(); ++c) {
        Channel& channel = channels_[c];
        for (Canvas* canvas : {channel.picture, channel.highlight}) {
            canvas->surface().setScale(kWavePictureWidth, height);
            canvas->setPixelSize(size);
        }
        channel.line->setGeometry(0, 0, 1, size.height());
        channel.highlightLine->setGeometry(0, 0, 1, size.height());
    }
    channels_[1].picture->setVisible(stereo);
}

void WavForm::showFormat(const WavReadResult& read) {
    const WavFormat& format = read.layout.format;
    if (read.fault == WavFault::NoFormat || read.fault == WavFault::Unreadable)
        return;
    if (read.fault == WavFault::BadChannels) {
        label9_->setText(QStringLiteral("Error!"));
        return;
    }
    label9_->setText(format.channels == 1 ? tr("Mono") : tr("Stereo"));
    label8_->setText(Count(format.sampleRate));
    if (read.fault == WavFault::BadBits) {
        label10_->setText(QStringLiteral("Error"));
        return;
    }
    label10_->setText(Count(format.bitsPerSample) + tr(" bits"));
}

bool WavForm::failLoad(const QString& message) {
    QGuiApplication::restoreOverrideCursor();
    dialogs_.inform(message, box::kOkOnly);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    InitStart();
    return false;
}

void WavForm::LoadFileData(const QString& path) {
    WaitCursor wait;
    path_ = path;
    InitStart();
    setWindowTitle(tr("Waveform View - (%1)").arg(path));
    const QFileInfo info(path);
    label1_->setText(tr("File: ") + path);
    label1_->setToolTip(path);
    label2_->setText(tr("Size: ") + Count(info.size()) + tr(" Bytes"));
    label3_->setText(tr("Last modified: ") +
                     QLocale().toString(info.lastModified(), QLocale::ShortFormat));
    // "Last modified" 500 twips after the file's name, "Size" at the right; a
    // long name gives way. (Widths with some room: the style may still change
    // the font's metrics when the window is first shown.)
    const int slack = TwipsToPixels(300);
    label2_->resize(label2_->sizeHint().width() + slack, label2_->height());
    label2_->move(TwipsToPixels(10560) - label2_->width(), label2_->y());
    label3_->resize(label3_->sizeHint().width() + slack, label3_->height());
    const int gap = TwipsToPixels(500);
    const int room = label2_->x() - gap - label3_->width() - gap - label1_->x();
    label1_->resize(std::max(std::min(label1_->sizeHint().width(), room), TwipsToPixels(1500)),
                    label1_->height());
    label3_->move(label1_->x() + label1_->width() + gap, label3_->y());

    ReadOnlyFile file;
    if (!file.open(LocalPath(path))) {
        failLoad(tr("The file cannot be opened:\n%1\n\n%2")
                     .arg(path, QString::fromLocal8Bit(file.error().c_str())));
        return;
    }
    const WavReadResult read = ReadWavLayout(file);
    showFormat(read);
    const WavFormat& format = read.layout.format;
    switch (read.fault) {
        case WavFault::None:
            break;
        case WavFault::Unreadable:
            failLoad(tr("The file cannot be read:\n%1").arg(path));
            return;
        case WavFault::NotPcm:
            failLoad(tr("The file holds compressed audio (format %1): only PCM samples can be "
                        "shown.")
                         .arg(format.formatTag));
            return;
        case WavFault::NoSampleRate:
            failLoad(tr("The file gives a sample rate of 0: it cannot be shown."));
            return;
        case WavFault::BadBlockAlign:
            failLoad(tr("The file gives %1 bytes per frame, which does not fit %2 channel(s) of "
                        "%3 bits: it cannot be shown.")
                         .arg(format.blockAlign)
                         .arg(format.channels)
                         .arg(format.bitsPerSample));
            return;
        default:
            failLoad(kFormatError);
            return;
    }
    layout_ = read.layout;
    label6_->setText(Count(layout_.frames));
    fileSeconds_ = static_cast<double>(layout_.frames) / layout_.format.sampleRate;
    label14_->setText(tr("Length: ") + NumberText(ToMilliseconds(fileSeconds_)) + tr(" seconds"));
    model_.setView({0, layout_.frames, fileSeconds_, 0});
    Selection selection;
    selection.endMs = static_cast<int64_t>(std::floor(1000 * fileSeconds_));
    model_.setSelection(selection);

    const bool stereo = layout_.format.channels == 2;
    setPictureHeights(stereo);
    if (!GraphWaver(file, 0, layout_.frames)) {
        failLoad(tr("The file cannot be read:\n%1\n\n%2")
                     .arg(path, QString::fromLocal8Bit(file.error().c_str())));
        return;
    }
    file.close();
    DrawTickMarks();
    fileLoaded_ = true;
    frame2_->setVisible(stereo);
    frame1_->resize(frame1_->width(), TwipsToPixels(stereo ? 1335 : 800));
}

bool WavForm::GraphWaver(ReadOnlyFile& file, int64_t firstFrame, int64_t frames) {
    const QPalette system = QApplication::palette();
    const QColor window = system.color(QPalette::Base);
    const QColor highlight = system.color(QPalette::Highlight);
    const QColor titleText = system.color(QPalette::HighlightedText);
    const QColor face = system.color(QPalette::Button).darker(115);
    const QColor desktop(0, 128, 128);

    const SampleLayout samples = LayoutOf(layout_.format);
    const bool stereo = IsStereo(samples);
    Channel& left = channels_[0];
    const double height = left.picture->surface().scaleHeight();
    WaveformTracer tracer(samples, frames, kWavePictureWidth, left.picture->width(), height / 2);
    const int64_t read =
        ReadFrames(file, layout_, firstFrame, frames,
                   [&](const uint8_t* data, int64_t count) { tracer.add(data, count); });
    if (read < 0)
        return false;
    const WaveformTrace trace = tracer.finish();

    const QString leftName = stereo ? tr("Left") : QString();
    DrawWaveGuides(left.picture->surface(), highlight, face, leftName);
    DrawWaveGuides(left.highlight->surface(), titleText, face, leftName);
    DrawTrace(left.picture->surface(), trace, 0, highlight);
    DrawTrace(left.highlight->surface(), trace, 0, titleText);
    if (stereo) {
        Channel& right = channels_[1];
        DrawWaveGuides(right.picture->surface(), desktop, face, tr("Right"));
        DrawWaveGuides(right.highlight->surface(), window, face, tr("Right"));
        DrawTrace(right.picture->surface(), trace, 1, desktop);
        DrawTrace(right.highlight->surface(), trace, 1, window);
    }
    return true;
}

void WavForm::DrawTickMarks() {
    DrawWaveTickMarks(picture1_->surface(), 240, Qt::black);
}

bool WavForm::redraw(const ViewRange& view) {
    ReadOnlyFile file;
    if (!file.open(LocalPath(path_))) {
        dialogs_.inform(tr("The file cannot be opened:\n%1\n\n%2")
                            .arg(path_, QString::fromLocal8Bit(file.error().c_str())),
                        box::kExclamation);
        return false;
    }
    clearPictures();
    if (!GraphWaver(file, view.firstFrame, view.frames)) {
        dialogs_.inform(tr("The file cannot be read:\n%1\n\n%2")
                            .arg(path_, QString::fromLocal8Bit(file.error().c_str())),
                        box::kExclamation);
        return false;
    }
    return true;
}

void WavForm::showSelection() {
    const Selection& s = model_.selection();
    if (s.inTable) {
        label16_[4]->setText(Count(s.beginning));
        label16_[5]->setText(Count(s.end));
        label16_[6]->setText(Count(s.total()));
        label16_[1]->setText(Seconds(s.startMs));
        label16_[2]->setText(Seconds(s.endMs));
        label16_[3]->setText(Seconds(s.totalMs()));
    }
    PosChange();
    placeStrips();
}

void WavForm::PosChange() {
    const Selection& s = model_.selection();
    analysisSize_ = AnalysisSize(s.inTable ? std::optional<int64_t>(s.total()) : std::nullopt);
    label19_->setText(analysisSize_ ? Count(*analysisSize_) : QString());
}

void WavForm::placeStrips() {
    const Strip& strip = model_.strip();
    const bool stereo = layout_.format.channels == 2;
    for (size_t c = 0; c < channels_.size(); ++c) {
        Channel& channel = channels_[c];
        CanvasImage& surface = channel.picture->surface();
        const int left = surface.pixelAt(strip.left, 0).x();
        const int right = surface.pixelAt(strip.right(), 0).x();
        const int width = strip.width > 0 ? right - left + 1 : 0;
        channel.strip->setGeometry(left, 0, width, channel.picture->height());
        channel.highlight->move(-left, 0);
        channel.strip->setVisible(strip.shown && width > 0 && (c == 0 || stereo));
    }
}

bool WavForm::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return QWidget::eventFilter(watched, event);
    PictureSurface surface;
    if (watched == channels_[0].picture) {
        surface = PictureSurface::Left;
    } else if (watched == channels_[0].highlight) {
        surface = PictureSurface::LeftHighlight;
    } else if (watched == channels_[1].picture) {
        surface = PictureSurface::Right;
    } else if (watched == channels_[1].highlight) {
        surface = PictureSurface::RightHighlight;
    } else {
        return QWidget::eventFilter(watched, event);
    }
    auto* canvas = static_cast<Canvas*>(watched);
    auto* mouse = static_cast<QMouseEvent*>(event);
    const double x = canvas->surface().toUser(mouse->position()).x();
    if (!mouseEnabled_)
        return true;
    if (type == QEvent::MouseButtonRelease) {
        model_.release();
        channels_[0].picture->unsetCursor();
        channels_[0].highlight->unsetCursor();
        return true;
    }
    if (!fileLoaded_)
        return true;
    bool changed = false;
    if (type == QEvent::MouseMove) {
        changed = model_.drag((mouse->buttons() & Qt::LeftButton) != 0,
                              (mouse->buttons() & Qt::RightButton) != 0, x);
    } else if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton) {
        const MouseButton button =
            mouse->button() == Qt::LeftButton ? MouseButton::Left : MouseButton::Right;
        changed = model_.press(button, surface, x);
        if (model_.movingEdge())
            canvas->setCursor(Qt::SizeHorCursor);
    }
    if (changed)
        showSelection();
    return true;
}

void WavForm::focusPicture() {
    channels_[0].picture->setFocus();
}

void WavForm::cancelClicked() {
    if (fileLoaded_ && mouseEnabled_) {
        model_.selectWholeView();
        showSelection();
    }
    focusPicture();
}

void WavForm::zoomClicked() {
    if (mouseEnabled_ && fileLoaded_) {
        if (!model_.selection().inTable) {
            dialogs_.inform(tr("No Zoom Selection Made"), box::kOkOnly);
        } else {
            WaitCursor wait;
            model_.hideStrip();
            placeStrips();
            const ViewRange view =
                ZoomedView(model_.selection(), layout_.format.sampleRate, layout_.frames);
            wait.release();
            if (redraw(view))
                model_.setView(view);
        }
    }
    focusPicture();
}

void WavForm::restoreClicked() {
    if (mouseEnabled_ && model_.selection().inTable) {
        WaitCursor wait;
        const ViewRange whole{0, layout_.frames, fileSeconds_, 0};
        model_.setView(whole);
        Selection selection = model_.selection();
        selection.startMs = 0;
        loopPlay_ = false;
        model_.hideStrip();
        placeStrips();
        wait.release();
        redraw(whole);
        selection.endMs = static_cast<int64_t>(std::floor(whole.seconds * 1000));
        model_.setSelection(selection);
        fileLoaded_ = true;
        model_.selectWholeView();
        showSelection();
    }
    focusPicture();
}

bool WavForm::prepare(bool loop) {
    const Selection& selection = model_.selection();
    const FrameRange range =
        PlayFrames(selection.startMs, selection.endMs, layout_.format.sampleRate, layout_.frames);
    if (range.count <= 0)
        return false;
    const ViewRange& view = model_.view();
    player_->setUpdateInterval(50);
    const QString error = player_->play({LocalPath(path_), layout_, range, loop});
    if (!error.isEmpty()) {
        dialogs_.inform(error, box::kExclamation);
        return false;
    }
    twipsPerMs_ = kWavePictureWidth / (view.seconds * 1000);
    playStartMs_ = static_cast<double>(selection.startMs);
    const Strip& strip = model_.strip();
    linesShown_ = selection.totalMs() > 500;
    linesInHighlight_ = strip.shown && strip.width > 100;
    mouseEnabled_ = false;
    playing_ = true;
    placeLines(playStartMs_ - static_cast<double>(view.startMs));
    return true;
}

void WavForm::placeLines(double msIntoView) {
    const double x = std::floor(msIntoView * twipsPerMs_);
    const bool stereo = layout_.format.channels == 2;
    for (size_t c = 0; c < channels_.size(); ++c) {
        Channel& channel = channels_[c];
        const int px = channel.picture->surface().pixelAt(x, 0).x();
        channel.line->move(px, 0);
        channel.highlightLine->move(px, 0);
        const bool inUse = playing_ && linesShown_ && (c == 0 || stereo);
        channel.line->setVisible(inUse && !linesInHighlight_);
        channel.highlightLine->setVisible(inUse && linesInHighlight_);
        if (channel.line->isVisible())
            channel.line->raise();
    }
}

void WavForm::playClicked() {
    if (fileLoaded_) {
        loopPlay_ = false;
        if (prepare(false)) {
            play_->setEnabled(false);
            playLoop_->setEnabled(false);
        }
    }
    focusPicture();
}

void WavForm::playLoopClicked() {
    if (fileLoaded_ && prepare(true)) {
        loopPlay_ = true;
        play_->setEnabled(false);
        playLoop_->setEnabled(false);
    }
    focusPicture();
}

void WavForm::pauseClicked() {
    if (fileLoaded_ && !mouseEnabled_)
        player_->pauseOrResume();
    focusPicture();
}

void WavForm::stopClicked() {
    if (fileLoaded_) {
        loopPlay_ = false;
        player_->stop();
        play_->setEnabled(true);
        playLoop_->setEnabled(true);
    }
    focusPicture();
}

void WavForm::positionChanged(double ms) {
    if (playing_)
        placeLines(playStartMs_ + ms - static_cast<double>(model_.view().startMs));
}

void WavForm::loopWrapped() {
    if (playing_)
        placeLines(playStartMs_ - static_cast<double>(model_.view().startMs));
}

void WavForm::playFailed(const QString& message) {
    loopPlay_ = false;
    dialogs_.inform(message, box::kExclamation);
}

void WavForm::endOfPlay() {
    playing_ = false;
    loopPlay_ = false;
    play_->setEnabled(true);
    playLoop_->setEnabled(true);
    for (Channel& channel : channels_) {
        channel.line->hide();
        channel.highlightLine->hide();
    }
    mouseEnabled_ = true;
}

void WavForm::analyzeClicked() {
    if (!mouseEnabled_ || !fileLoaded_)
        return;
    if (!analysisSize_) {
        dialogs_.inform(tr("make a selection before Analyzing!"), box::kOkOnly);
        return;
    }
    WaitCursor wait;
    const Selection& selection = model_.selection();
    ReadOnlyFile file;
    AnalysisSamples samples;
    if (!file.open(LocalPath(path_)) ||
        !ReadAnalysisSamples(file, layout_, selection.beginning, *analysisSize_,
                             option2_->isChecked() ? 1 : 0, samples)) {
        wait.release();
        dialogs_.inform(tr("The file cannot be read:\n%1\n\n%2")
                            .arg(path_, QString::fromLocal8Bit(file.error().c_str())),
                        box::kExclamation);
        return;
    }
    file.close();
    AnalysisRequest request;
    request.samples = std::move(samples.values);
    request.sampleRate = layout_.format.sampleRate;
    request.secondsText = Seconds(selection.totalMs()) + tr(" Seconds");
    request.framesInFile = samples.framesInFile;
    emit analysisRequested(request);
}

}  // namespace virelo
