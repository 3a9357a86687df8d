/*
 * Loads a WAV file into a viewer, draws its traces, turns mouse and button input into a selection,
 * and sends the selected samples out for analysis. Input goes to selection_, which holds the view,
 * the times and the strip; showSelection then copies that state to the table, the analysis size
 * and the views. The file is not kept open: redraw and analyzeClicked open it again from path_ and
 * rely on the layout_ found by loadFile. The mouse and button handlers here act on the selection
 * only while playState_ is Stopped.
 */
#include "wavanalyser/wav_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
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
    // For 0.0625 seconds the product is 62.5: the floor is 62, the remainder of 0.5 adds one, and
    // the result is 0.063.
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

void WavForm::connectControls() {
    connect(player_.get(), &AudioOutput::positionChanged, this, &WavForm::positionChanged);
    connect(player_.get(), &AudioOutput::wrapped, this, &WavForm::loopWrapped);
    connect(player_.get(), &AudioOutput::failed, this, &WavForm::playFailed);
    connect(player_.get(), &AudioOutput::finished, this, &WavForm::playEnded);
    // A press needs to know which picture it fell on, so the lambda adds the channel. Drags and
    // releases act on the one selection both views share and are connected directly.
    for (int c = 0; c < 2; ++c) {
        WaveformView* view = views_[static_cast<size_t>(c)];
        connect(view, &WaveformView::pressed, this,
                [this, c](MouseButton button, bool onStrip, double x) {
                    pressed(c, button, onStrip, x);
                });
        connect(view, &WaveformView::dragged, this, &WavForm::dragged);
        connect(view, &WaveformView::released, this, &WavForm::released);
    }
    connect(play_, &QPushButton::clicked, this, &WavForm::playClicked);
    connect(pause_, &QPushButton::clicked, this, &WavForm::pauseClicked);
    connect(stop_, &QPushButton::clicked, this, &WavForm::stopClicked);
    connect(playLoop_, &QPushButton::clicked, this, &WavForm::playLoopClicked);
    connect(zoom_, &QPushButton::clicked, this, &WavForm::zoomClicked);
    connect(restore_, &QPushButton::clicked, this, &WavForm::restoreClicked);
    connect(cancel_, &QPushButton::clicked, this, &WavForm::cancelClicked);
    connect(analyze_, &QPushButton::clicked, this, &WavForm::analyzeClicked);
}

WavForm::~WavForm() {
    // Disconnecting comes first, so that a signal sent while the player stops cannot call into a
    // form that is being destroyed.
    player_->disconnect(this);
    player_->stop();
}

void WavForm::closeEvent(QCloseEvent* event) {
    // Silences the player as soon as the viewer closes, since the form itself may be deleted
    // later. The destructor repeats both calls for a form deleted without being closed.
    player_->disconnect(this);
    player_->stop();
    event->accept();
}

// The viewer with no file: nothing drawn, nothing selected, no texts.
void WavForm::empty() {
    setWindowTitle(QString());
    selection_.reset();
    fileLoaded_ = false;
    analysisSize_.reset();
    for (WaveformView* view : views_) {
        view->clear();
        view->showStrip({});
        view->showPlayLine(std::nullopt, false);
    }
    // The cast gives the list a single element type: fileName_ is an ElidedLabel, and the braces
    // would not deduce a type from mixed pointers.
    for (QLabel* label :
         {static_cast<QLabel*>(fileName_), fileSize_, fileModified_, bits_, channels_, sampleRate_,
          frames_, length_, analysisSizeText_, table_.beginning, table_.end, table_.total,
          table_.startSeconds, table_.endSeconds, table_.totalSeconds})
        label->clear();
}

void WavForm::setViewHeights(bool stereo) {
    for (WaveformView* view : views_)
        view->setHeightTwips(stereo ? kWaveStereoHeight : kWaveMonoHeight);
    views_[1]->setVisible(stereo);
}

void WavForm::showFileDetails(const QString& path) {
    const QFileInfo info(path);
    fileName_->setText(tr("File: ") + path);
    fileName_->setToolTip(path);
    fileSize_->setText(tr("Size: ") + Count(info.size()) + tr(" Bytes"));
    fileModified_->setText(tr("Last modified: ") +
                           QLocale().toString(info.lastModified(), QLocale::ShortFormat));
}

// Fills in as much of the format as the fault leaves usable, in the order channels, rate, bits.
// Bad channels stop it before the rate, while bad bits still leave the channels and the rate on
// show.
void WavForm::showFormat(const WavReadResult& read) {
    const WavFormat& format = read.layout.format;
    if (read.fault == WavFault::NoFormat || read.fault == WavFault::Unreadable)
        return;
    if (read.fault == WavFault::BadChannels) {
        channels_->setText(QStringLiteral("Error!"));
        return;
    }
    channels_->setText(format.channels == 1 ? tr("Mono") : tr("Stereo"));
    sampleRate_->setText(Count(format.sampleRate));
    if (read.fault == WavFault::BadBits) {
        bits_->setText(QStringLiteral("Error"));
        return;
    }
    bits_->setText(Count(format.bitsPerSample) + tr(" bits"));
}

// Needs the override cursor set by loadFile's WaitCursor. It is lifted so the message box has a
// normal pointer, then set again so that the WaitCursor's destructor still has one to restore. The
// labels are cleared only after the box is closed.
bool WavForm::failLoad(const QString& message) {
    QGuiApplication::restoreOverrideCursor();
    dialogs_.inform(message);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    empty();
    return false;
}

void WavForm::loadFile(const QString& path) {
    WaitCursor wait;
    path_ = path;
    // Has to come before the title and file details are set, because it clears them.
    empty();
    setWindowTitle(tr("Waveform View - (%1)").arg(path));
    showFileDetails(path);

    ReadOnlyFile file;
    if (Status opened = file.open(LocalPath(path)); !opened.ok()) {
        failLoad(cannotOpen(opened));
        return;
    }
    const WavReadResult read = ReadWavLayout(file);
    // Runs before the fault is examined, so the format details can be seen behind the message
    // until failLoad clears them.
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
    // layout_ is replaced only when no fault was found. A rate of 0 has already returned above, so
    // the division below has a nonzero divisor.
    layout_ = read.layout;
    frames_->setText(Count(layout_.frames));
    fileSeconds_ = static_cast<double>(layout_.frames) / layout_.format.sampleRate;
    length_->setText(tr("Length: ") + NumberText(ToMilliseconds(fileSeconds_)) + tr(" seconds"));
    // The view starts as the whole file: 66150 frames at 44100 per second last 1.5 seconds, and
    // whole.endMs below becomes 1500.
    selection_.setView({0, layout_.frames, fileSeconds_, 0});
    // inTable stays false, so the times span the file while the table stays blank and there is
    // nothing to analyse until a selection is made.
    Selection whole;
    whole.endMs = static_cast<int64_t>(std::floor(1000 * fileSeconds_));
    selection_.setSelection(whole);

    setViewHeights(stereo());
    if (Status drawn = drawTraces(file, 0, layout_.frames); !drawn.ok()) {
        failLoad(cannotRead(drawn));
        return;
    }
    // Set only once the traces are drawn; until then presses and drags are ignored.
    fileLoaded_ = true;
    channelChoice_->setVisible(stereo());
    analysis_->setFixedHeight(TwipsToPixels(stereo() ? 1335 : 800));
}

// Reads the frames of the stretch shown and draws each channel's view.
Status WavForm::drawTraces(ReadOnlyFile& file, int64_t firstFrame, int64_t frames) {
    const SampleLayout samples = LayoutOf(layout_.format);
    const double height = stereo() ? kWaveStereoHeight : kWaveMonoHeight;
    WaveformTracer tracer(samples, frames, kWavePictureWidth, views_[0]->width(), height / 2);
    const Result<int64_t> read =
        ReadFrames(file, layout_, firstFrame, frames,
                   [&](const uint8_t* data, int64_t count) { tracer.add(data, count); });
    // The views are cleared only after a good read, so a failed zoom leaves the earlier drawing in
    // place.
    if (!read.ok())
        return read.status();
    const WaveformTrace trace = tracer.finish();
    for (WaveformView* view : views_)
        view->clear();
    views_[0]->showTrace(trace, 0, IsStereo(samples) ? tr("Left") : QString());
    if (IsStereo(samples))
        views_[1]->showTrace(trace, 1, tr("Right"));
    return {};
}

QString WavForm::cannotOpen(const Status& why) const {
    return tr("The file cannot be opened:\n%1\n\n%2")
        .arg(path_, QString::fromLocal8Bit(why.message().c_str()));
}

QString WavForm::cannotRead(const Status& why) const {
    return tr("The file cannot be read:\n%1\n\n%2")
        .arg(path_, QString::fromLocal8Bit(why.message().c_str()));
}

// Draws the given stretch without touching selection_, so the caller decides when the new view
// takes effect. A failure is reported here, and the false result tells the caller that the old
// drawing still stands.
bool WavForm::redraw(const ViewRange& view) {
    ReadOnlyFile file;
    if (Status opened = file.open(LocalPath(path_)); !opened.ok()) {
        dialogs_.inform(cannotOpen(opened), BoxIcon::Exclamation);
        return false;
    }
    if (Status drawn = drawTraces(file, view.firstFrame, view.frames); !drawn.ok()) {
        dialogs_.inform(cannotRead(drawn), BoxIcon::Exclamation);
        return false;
    }
    return true;
}

void WavForm::pressed(int channel, MouseButton button, bool onStrip, double x) {
    if (playState_ != PlayState::Stopped || !fileLoaded_)
        return;
    const PictureSurface surface =
        channel == 0 ? (onStrip ? PictureSurface::LeftHighlight : PictureSurface::Left)
                     : (onStrip ? PictureSurface::RightHighlight : PictureSurface::Right);
    const bool changed = selection_.press(button, surface, x);
    // The sizing cursor depends on an edge being held, not on whether the press changed the
    // selection. It stays until released() resets it.
    if (selection_.movingEdge())
        views_[static_cast<size_t>(channel)]->setCursor(Qt::SizeHorCursor);
    if (changed)
        showSelection();
}

void WavForm::dragged(bool leftHeld, bool rightHeld, double x) {
    // The state checks come first, so the model does not see drags while sound plays or no file is
    // loaded.
    if (playState_ == PlayState::Stopped && fileLoaded_ && selection_.drag(leftHeld, rightHeld, x))
        showSelection();
}

void WavForm::released() {
    if (playState_ != PlayState::Stopped)
        return;
    selection_.release();
    // The signal does not say which view showed the sizing cursor, so both are reset.
    for (WaveformView* view : views_)
        view->unsetCursor();
}

void WavForm::showSelection() {
    const Selection& s = selection_.selection();
    // Without table values the labels keep their texts; the analysis size and the strips are
    // refreshed in either case.
    if (s.inTable) {
        table_.beginning->setText(Count(s.beginning));
        table_.end->setText(Count(s.end));
        table_.total->setText(Count(s.total()));
        table_.startSeconds->setText(Seconds(s.startMs));
        table_.endSeconds->setText(Seconds(s.endMs));
        table_.totalSeconds->setText(Seconds(s.totalMs()));
    }
    showAnalysisSize();
    showStrips();
}

void WavForm::showAnalysisSize() {
    const Selection& s = selection_.selection();
    // With no table values the size becomes empty, which is how analyzeClicked knows that there is
    // no selection to work on.
    analysisSize_ = AnalysisSize(s.inTable ? std::optional<int64_t>(s.total()) : std::nullopt);
    analysisSizeText_->setText(analysisSize_ ? Count(*analysisSize_) : QString());
}

void WavForm::showStrips() {
    views_[0]->showStrip(selection_.strip());
    // In a mono file the second view gets an empty strip, so it holds no highlight while hidden.
    views_[1]->showStrip(stereo() ? selection_.strip() : Strip{});
}

// Cancel, zoom and restore end with this even when the click had no effect, so keyboard focus goes
// back from the button to the waveform.
void WavForm::focusWave() {
    views_[0]->setFocus();
}

void WavForm::cancelClicked() {
    if (fileLoaded_ && playState_ == PlayState::Stopped) {
        selection_.selectWholeView();
        showSelection();
    }
    focusWave();
}

void WavForm::zoomClicked() {
    if (playState_ == PlayState::Stopped && fileLoaded_) {
        if (!selection_.selection().inTable) {
            dialogs_.inform(tr("No Zoom Selection Made"));
        } else {
            WaitCursor wait;
            selection_.hideStrip();
            showStrips();
            const ViewRange view =
                ZoomedView(selection_.selection(), layout_.format.sampleRate, layout_.frames);
            // Released early because redraw may open a message box, which should not appear under
            // the hourglass.
            wait.release();
            // The model takes the new view only if it was drawn; otherwise mouse positions would
            // be turned into frames of a stretch that is not on screen.
            if (redraw(view))
                selection_.setView(view);
        }
    }
    focusWave();
}

void WavForm::restoreClicked() {
    if (playState_ == PlayState::Stopped && selection_.selection().inTable) {
        WaitCursor wait;
        const ViewRange whole{0, layout_.frames, fileSeconds_, 0};
        // Must come before selectWholeView below, which selects whatever view is set at that
        // moment.
        selection_.setView(whole);
        Selection selection = selection_.selection();
        selection.startMs = 0;
        selection_.hideStrip();
        showStrips();
        wait.release();
        redraw(whole);
        selection.endMs = static_cast<int64_t>(std::floor(whole.seconds * 1000));
        selection_.setSelection(selection);
        fileLoaded_ = true;
        selection_.selectWholeView();
        showSelection();
    }
    focusWave();
}

void WavForm::analyzeClicked() {
    if (playState_ != PlayState::Stopped || !fileLoaded_)
        return;
    if (!analysisSize_) {
        dialogs_.inform(tr("make a selection before Analyzing!"));
        return;
    }
    WaitCursor wait;
    const Selection& selection = selection_.selection();
    ReadOnlyFile file;
    Status opened = file.open(LocalPath(path_));
    Result<AnalysisSamples> read =
        opened.ok() ? ReadAnalysisSamples(file, layout_, selection.beginning, *analysisSize_,
                                          rightChannel_->isChecked() ? 1 : 0)
                    : Result<AnalysisSamples>(opened);
    // A failed open was wrapped in the same Result, so this one check covers both opening and
    // reading.
    if (!read.ok()) {
        wait.release();
        dialogs_.inform(cannotRead(read.status()), BoxIcon::Exclamation);
        return;
    }
    file.close();
    AnalysisSamples& samples = read.value();
    AnalysisRequest request;
    // Only the values are moved out; framesInFile is still read from samples below.
    request.samples = std::move(samples.values);
    request.sampleRate = layout_.format.sampleRate;
    request.secondsText = Seconds(selection.totalMs()) + tr(" Seconds");
    request.framesInFile = samples.framesInFile;
    // The frame's slot runs inside this call, so the hourglass stays up until the analyser has
    // finished with the request, and the local request outlives its use.
    emit analysisRequested(request);
}

}  // namespace virelo
