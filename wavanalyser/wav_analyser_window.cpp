/*
 * Builds the analyser's frame, opens a waveform viewer for each file chosen and passes the
 * viewers' analysis requests on to one shared frequency window. Both kinds of child live in the
 * same MDI area and are deleted when closed. A path goes from a file dialog to openViewer, which
 * creates the viewer, connects its analysisRequested signal to analyse and loads the file last.
 * Viewers share the frame's dialogs, while each takes a player of its own from players_.
 */
#include "wavanalyser/wav_analyser_window.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <algorithm>

#include "common/qt_dialogs.h"
#include "common/twips.h"
#include "wavanalyser/qt_audio_output.h"

namespace virelo {

WavAnalyserWindow::WavAnalyserWindow(QWidget* parent) : WavAnalyserWindow(nullptr, {}, parent) {}

WavAnalyserWindow::WavAnalyserWindow(Dialogs& dialogs, AudioOutputFactory players, QWidget* parent)
    : WavAnalyserWindow(&dialogs, std::move(players), parent) {}

WavAnalyserWindow::~WavAnalyserWindow() = default;

WavAnalyserWindow::WavAnalyserWindow(Dialogs* dialogs, AudioOutputFactory players, QWidget* parent)
    : QMainWindow(parent, Qt::Window), dialogs_(dialogs), players_(std::move(players)) {
    // dialogs_ is the pointer used everywhere here; ownDialogs_ is filled only when the caller
    // gave none, and then keeps that object alive.
    if (!dialogs_) {
        ownDialogs_ = std::make_unique<QtDialogs>(this);
        dialogs_ = ownDialogs_.get();
    }
    setObjectName(QStringLiteral("MDIMain"));
    setWindowTitle(tr("Virelo - WAV Analyser"));
    if (!players_)
        players_ = &MakeQtAudioOutput;
    area_ = new QMdiArea(this);
    area_->setObjectName(QStringLiteral("MDIArea"));
    area_->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(area_);

    QMenu* file = menuBar()->addMenu(tr("File"));
    QAction* open = file->addAction(tr("Open (*.wav file)"));
    open->setObjectName(QStringLiteral("mnuOpenItem"));
    file->addSeparator();
    QAction* exitItem = file->addAction(tr("Exit"));
    exitItem->setObjectName(QStringLiteral("mnuExitItem"));
    connect(open, &QAction::triggered, this, &WavAnalyserWindow::openWithDialog);
    connect(exitItem, &QAction::triggered, this, &WavAnalyserWindow::exit);
}

WavForm* WavAnalyserWindow::openViewer(const QString& path) {
    // The count does not go down when a viewer closes, and it rises before the file is read, so a
    // file that fails to load uses up a place too.
    if (viewersOpened_ >= kMaxViewers) {
        dialogs_->inform(tr("No more than %1 waveform viewers can be opened while the program "
                            "runs. Restart the program to open more files.")
                             .arg(kMaxViewers),
                         BoxIcon::Exclamation);
        return nullptr;
    }
    ++viewersOpened_;
    if (!isVisible())
        showMaximized();
    auto* form = new WavForm(*dialogs_, players_(), this);
    auto* window = area_->addSubWindow(form);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowIcon(windowIcon());
    window->resize(TwipsToPixels(WavForm::kWidthTwips, WavForm::kHeightTwips)
                       .expandedTo(window->minimumSizeHint()));
    // The new window is already in the area's list by now, so it is left out of the count that
    // decides its place.
    window->move(CascadedViewerPlace(viewersShownBesides(window), area_->viewport()->size()));
    connect(form, &WavForm::analysisRequested, this, &WavAnalyserWindow::analyse);
    window->show();
    area_->setActiveSubWindow(window);
    form->loadFile(path);
    return form;
}

int WavAnalyserWindow::viewersShownBesides(const QMdiSubWindow* newWindow) const {
    int count = 0;
    for (QMdiSubWindow* window : area_->subWindowList()) {
        // The frequency window is in the same list, and a closed viewer can stay there hidden
        // until Qt deletes it; neither takes a place in the cascade.
        const bool viewer = qobject_cast<WavForm*>(window->widget()) != nullptr;
        count += viewer && window != newWindow && !window->isHidden() ? 1 : 0;
    }
    return count;
}

QPoint CascadedViewerPlace(int viewersBefore, QSize area) {
    constexpr int kLongestCascade = 10;
    const QPoint first(TwipsToPixels(500), TwipsToPixels(1900));
    const int step = TwipsToPixels(375);
    // Each viewer's caption stays inside the area: two steps of room below
    // and right of its corner.
    const int room = std::min(area.width() - first.x(), area.height() - first.y()) - 2 * step;
    // With a step of 25 pixels and a room of 60, 60 / 25 + 1 gives 3 places, so the fourth viewer
    // (viewersBefore 3) is back at the first. The lower bound of 1 covers an area too small for
    // the cascade and keeps the modulus below from dividing by zero.
    const int steps = std::clamp(room / step + 1, 1, kLongestCascade);
    const int n = viewersBefore % steps;
    return first + QPoint(n * step, n * step);
}

void WavAnalyserWindow::openWithDialog() {
    const QString path = dialogs_->openFile(fileFilter());
    if (!path.isEmpty())
        openViewer(path);
}

void WavAnalyserWindow::exit() {
    close();
}

void WavAnalyserWindow::closeEvent(QCloseEvent* event) {
    area_->closeAllSubWindows();
    event->accept();
}

void WavAnalyserWindow::analyse(const AnalysisRequest& request) {
    QMdiSubWindow* window = nullptr;
    // The QPointer turns null when a closed analyser is deleted, so the next request builds a new
    // one.
    if (!analyser_) {
        analyser_ = new FrequencyWindow(this);
        window = area_->addSubWindow(analyser_);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowIcon(windowIcon());
        window->resize(TwipsToPixels(FrequencyWindow::kWidthTwips, FrequencyWindow::kHeightTwips)
                           .expandedTo(window->minimumSizeHint()));
        window->move(0, TwipsToPixels(300));
    } else {
        window = qobject_cast<QMdiSubWindow*>(analyser_->parentWidget());
    }
    analyser_->fftWave(request);
    if (window) {
        window->show();
        window->raise();
        area_->setActiveSubWindow(window);
    }
    analyser_->setFocus();
}

void OpenInWavAnalyser(WavAnalyserWindow& analyser, Dialogs& mainDialogs) {
    const QString path = mainDialogs.openFile(WavAnalyserWindow::fileFilter());
    if (!path.isEmpty())
        analyser.openViewer(path);
}

}  // namespace virelo
