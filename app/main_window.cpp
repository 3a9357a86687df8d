/*
 * Builds the main window and ties its controllers together through one run state and one current
 * recording that they share. The constructor makes what needs no recorder; startUp() must follow,
 * and it loads the device and makes the live controller, so device_ and live_ are null until then.
 * From there the menu handlers open the other windows, and a playback wanted by the overview or
 * the events window comes back through playFromAnotherWindow(). The channel boxes, the trigger and
 * the colours reach the drawing as one set of settings. Closing the window ends playback, the live
 * session and the device, in that order and once.
 */
#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include "annotations/mark_comment_window.h"
#include "annotations/title_comparison.h"
#include "app/about_window.h"
#include "app/program_icon.h"
#include "app/shared_changes_watch.h"
#include "app/version.h"
#include "common/qt_dialogs.h"
#include "common/twips.h"
#include "common/user_settings.h"
#include "common/vb_colour.h"
#include "common/widget_style.h"
#include "events/events_window.h"
#include "export/export_annotations.h"
#include "labdb/annotation_store_choice.h"
#include "labdb/queued_annotation_store.h"
#include "overview/overview_window.h"
#include "recording/recording_path.h"
#include "recording/recording_series.h"

namespace virelo {
namespace {

// Twips are 1/1440 inch; startUp() converts them. At 96 dots per inch, 15 twips to a pixel, the
// window is 950 by 475 pixels.
constexpr int kWindowHeightTwips = 7125;
constexpr int kWindowWidthTwips = 14250;

}  // namespace

// clock_ is chosen from the member options_, because the parameter has been moved from by then.
// The order of the body counts as well: the controllers take references to the dialogs, the store,
// the elapsed clock and the pager, so these are made first.
MainWindow::MainWindow(Options options)
    : options_(std::move(options)),
      clock_(options_.clock != nullptr ? options_.clock : &systemClock_) {
    setObjectName(QStringLiteral("Form1"));
    setWindowIcon(ProgramIcon());
    // Dialogs handed in stay with the caller; otherwise the window owns its own set. Either way
    // the code below uses dialogs_ alone.
    if (options_.dialogs != nullptr) {
        dialogs_ = options_.dialogs;
    } else {
        ownDialogs_ = std::make_unique<QtDialogs>(this);
        dialogs_ = ownDialogs_.get();
    }
    timing_ = new TimingControls(this);
    menus_ = BuildMenus(*this);
    frames_ = BuildMainWindowFrames(*this, *timing_);
    channelsWindow_ = new ChannelsWindow(this);
    bandGraph_ = new BandGraphWindow(this);
    traces_ = std::make_unique<TraceView>(*frames_.trace, *channelsWindow_, frames_.peaks->lamps());
    // Each drawing of the grid calls back for the scale labels, so drawGrid() needs no separate
    // call for them.
    traces_->setAfterGrid([this] { showScaleLabels(); });
    // Also settles databaseChoice_ and storeChoiceProblem_, which watchSharedChanges() and
    // startUp() read later.
    annotations_ = ChooseStore(options_.programFolder);
    elapsed_ = new ElapsedClock(*clock_, this);
    wait_ = new WaitWindow(this);
    updateCheck_ = new UpdateCheck(*dialogs_, QString::fromStdString(options_.programFolder),
                                   VersionText(), wait_, this);
    if (options_.openPage)
        updateCheck_->setPageOpener(options_.openPage);
    // The signal may come while startUp() is still running; endForUpdate() deals with that case.
    connect(updateCheck_, &UpdateCheck::programMustEnd, this, &MainWindow::endForUpdate);
    exports_ = new ExportActions(*dialogs_, *wait_, *annotations_, this);
    exports_->setVoltRange(kVoltRange);
    markBook_ = std::make_unique<MarkBook>(*annotations_);
    marks_ = new MarkController(
        MarkController::Parts{run_, current_, *dialogs_, *markBook_, traces_->pager()}, this);
    notes_ = new NotesActions(
        NotesActions::Parts{run_, current_, *dialogs_, *annotations_, this, bandGraph_}, this);
    playback_ = std::make_unique<PlaybackController>(PlaybackController::Parts{
        run_, current_, *dialogs_, *annotations_, *elapsed_, traces_->pager(), wait_});
    playback_->setHold(&MainWindow::modalDialogOpen);
    connectFrames();
    connectMenus();
    connectPlayback();
    connectNotes();
    connectMarks();
    // Last, because its handler uses marks_ and notes_ as well as the store.
    watchSharedChanges();
}

MainWindow::~MainWindow() = default;

// Without a Postgres choice no label, timer or listener is made. showWaitingChanges() needs the
// label, so it is called only from here and from the timer.
void MainWindow::watchSharedChanges() {
    if (databaseChoice_.kind != DatabaseChoice::Kind::Postgres)
        return;
    // What waits for the server is shown, and sent once it answers.
    waitingChanges_ = Named(new QLabel(this), "lb_attesa");
    statusBar()->addWidget(waitingChanges_);
    auto* sendTimer = new QTimer(this);
    connect(sendTimer, &QTimer::timeout, this, &MainWindow::showWaitingChanges);
    sendTimer->start(kWaitingChangesMilliseconds);
    // Once at the start, so that changes left waiting are shown without a wait for the first timer
    // tick.
    showWaitingChanges();
    sharedChanges_ =
        new SharedChangesWatch(std::make_unique<AnnotationChangeListener>(
                                   databaseChoice_.connection, databaseChoice_.sslMode),
                               this);
    // A change made elsewhere reaches three places: the shown note if it concerns the current
    // recording, the notes actions, and each open comment window with that title. Titles are
    // folded before they are compared, since the signal carries the folded form.
    connect(sharedChanges_, &SharedChangesWatch::annotationsChanged, this,
            [this](const std::string& foldedTitle) {
                if (FoldedTitle(current_.title()) == foldedTitle)
                    marks_->forgetShownNote();
                notes_->annotationsChangedElsewhere(foldedTitle);
                for (MarkCommentWindow* window : findChildren<MarkCommentWindow*>())
                    if (FoldedTitle(window->title()) == foldedTitle)
                        window->reloadUnlessEdited();
            });
}

void MainWindow::showWaitingChanges() {
    long waiting = annotations_->waitingChanges();
    // The count is taken again after sending, so the label tells what is still waiting. The result
    // of the sending is dropped because that count already shows it; at zero the label is emptied.
    if (waiting > 0) {
        (void)annotations_->sendWaitingChanges();
        waiting = annotations_->waitingChanges();
    }
    waitingChanges_->setText(waiting == 0 ? QString()
                                          : QString::fromStdString(WaitingChangesText(waiting)));
}

// When the choice cannot be read, annotations go to the file in the program folder instead, so the
// program always has a store.
std::unique_ptr<AnnotationStore> MainWindow::ChooseStore(const std::string& programFolder) {
    Result<DatabaseChoice> choice = ChosenDatabase();
    if (choice) {
        databaseChoice_ = choice.value();
        return MakeAnnotationStore(programFolder, choice.value());
    }
    // Called from the constructor, so the text is only kept; startUp() reports it.
    storeChoiceProblem_ = choice.message() + ": le annotazioni restano nel file " + programFolder +
                          "/" + AnnotationDb::kFileName;
    return std::make_unique<AnnotationDb>(programFolder);
}

// Returns false when the recorder library cannot be loaded, after telling the user. The window
// must not be used then: live_ and device_ are still null.
bool MainWindow::startUp() {
    startingUp_ = true;
    // Clears startingUp_ on each way out, the early return included, so that a later
    // endForUpdate() ends the program at once.
    struct StartUpOver {
        MainWindow* window;
        ~StartUpOver() { window->startingUp_ = false; }
    } over{this};
    setWindowTitle(StartupCaption());
    updateCheck_->offerAtStartUp(VersionTitle());
    // live_ does not exist yet, so this call resets the timing controls alone; a new live
    // controller has its own start values.
    setStartValues();

    // No loader in the options counts as a failed load, with the same dialog and the same return.
    Result<std::unique_ptr<DeviceLink>> loaded =
        options_.loadDevice ? options_.loadDevice()
                            : Status::Failure(
                                  "Impossibile caricare la libreria del registratore "
                                  "libvx310d.so");
    if (!loaded.ok()) {
        dialogs_->inform(QString::fromStdString(loaded.message()), BoxIcon::Critical);
        return false;
    }
    device_ = std::move(loaded.value());
    // The gains go to the device before it is started.
    SendGains(*device_);
    resize(TwipsToPixels(kWindowWidthTwips), TwipsToPixels(kWindowHeightTwips));
    device_->startDevice();
    drawGrid();
    // Made here and not in the constructor because it takes a reference to the device, which has
    // only now been loaded.
    live_ = std::make_unique<LiveController>(
        LiveController::Parts{run_, current_, *dialogs_, *device_, *annotations_, *elapsed_,
                              traces_->pager(), *clock_, options_.tickTimer});
    live_->setHold(&MainWindow::modalDialogOpen);
    live_->setSplitSeconds(
        ParseSplitPeriod(LoadUserSetting(QStringLiteral("recording/split")).toStdString()));
    connectLive();

    frames_.peaks->fillLevels();
    bandGraph_->setBarWidth(1);
    // The problem noted in the constructor is told first, then the check of the store that is used
    // in its place.
    if (!storeChoiceProblem_.empty())
        report(Status::Failure(storeChoiceProblem_));
    report(annotations_->checkAnnotationDb());

    colours_ = ReadColourFile(options_.programFolder);
    applyChannelColours();
    // quit() has no effect before the event loop runs, and main() enters it only after startUp()
    // returns. The zero timer puts the end off until the loop's first turn.
    if (endAfterStartUp_)
        QTimer::singleShot(0, this, &MainWindow::endForUpdate);
    return true;
}

// During start-up the wish is only noted, and startUp() acts on it at its end. Later, close() goes
// through closeEvent(), so a recording is completed before the program quits.
void MainWindow::endForUpdate() {
    if (startingUp_) {
        endAfterStartUp_ = true;
        return;
    }
    close();
    QCoreApplication::quit();
}

// Used at start-up, without live_, and again by resetStartValues(). A mark flag still pending is
// dropped with the old settings.
void MainWindow::setStartValues() {
    timing_->resetToStartValues();
    if (live_) {
        live_->setSessionSettings(SessionSettings{});
        live_->clearBlockFlag();
    }
}

void MainWindow::drawGrid() {
    traces_->drawGrid();
}

void MainWindow::showScaleLabels() {
    frames_.trace->showScaleLabels(timing_->scaleLabels());
}

// The channel boxes, the trigger and the colours, handed to the drawing
// whenever one of them changes.
void MainWindow::updateStepSettings() {
    // Built afresh from the controls each time, so whoever changes a box, the trigger or a colour
    // has to call this for the traces to follow.
    StepSettings settings;
    for (int channel = 1; channel <= 4; ++channel) {
        // Channels count from 1, the array from 0: channel 3 is asked of the second frame and
        // stored at index 2.
        ChannelFrame* frame = channel <= 2 ? frames_.channels12 : frames_.channels34;
        settings.channelEnabled[static_cast<size_t>(channel - 1)] = frame->channelOn(channel);
    }
    settings.triggerOn = frames_.peaks->triggerOn();
    settings.triggerCells = frames_.peaks->triggerCells();
    settings.rippleColour = colours_.ripple;
    settings.tideColour = colours_.tide;
    traces_->setStepSettings(settings);
}

void MainWindow::toggleChannelsWindow() {
    // The wish held by traces_ decides, not whether the window is visible at the moment, and it is
    // updated at the end.
    bool show = !traces_->channelsWindowShown();
    if (show) {
        showChannelsWindow();
    } else {
        channelsWindow_->hide();
    }
    traces_->setChannelsWindowShown(show);
}

// Under the main window, beside the band graph when that is up.
void MainWindow::showChannelsWindow() {
    channelsWindow_->placeUnder(*this, bandGraph_);
    channelsWindow_->show();
}

void MainWindow::applyChannelColours() {
    // Boxes 0 and 1 take the two colours the user can choose; 2 and 3 are fixed. The last call
    // passes the chosen colours on to the traces, so boxes and traces match.
    SetBackColour(frames_.channels12->box(0), colours_.ripple);
    SetBackColour(frames_.channels12->box(1), colours_.tide);
    SetBackColour(frames_.channels34->box(3), vbcolour::kYellow);
    SetBackColour(frames_.channels34->box(2), vbcolour::kWhite);
    updateStepSettings();
}

void MainWindow::notAvailableYet() {
    dialogs_->inform(
        QStringLiteral("Questa funzione non è ancora disponibile in questa versione."));
}

// Silent on success, so callers can pass the result of a step straight in.
void MainWindow::report(const Status& status) {
    if (!status.ok())
        dialogs_->inform(QString::fromStdString(status.message()), BoxIcon::Exclamation);
}

void MainWindow::resetStartValues() {
    if (!dialogs_->askYesNo(QStringLiteral("Vuoi reimpostare i valori iniziali?"))) {
        return;
    }
    // The grid is drawn after the reset because its scale labels come from the timing controls.
    // The colours are left as they are.
    setStartValues();
    drawGrid();
    setWindowTitle(VersionTitle());
}

void MainWindow::chooseColour(bool ripple) {
    // A reference, so the assignment below changes the member itself: ripple when true, tide when
    // false.
    uint32_t& colour = ripple ? colours_.ripple : colours_.tide;
    std::optional<QColor> chosen = dialogs_->chooseColour(FromVbColour(colour));
    if (!chosen) {
        return;  // a cancelled dialog changes nothing
    }
    colour = ToVbColour(*chosen);
    applyChannelColours();
    // Written after the colour is in use: if the file cannot be written, the user is told and the
    // colour still holds for this run.
    report(WriteColourFile(options_.programFolder, colours_));
}

// Shown without blocking the main window, as every window of the menus.
// One About window: "Info" again brings it forward.
void MainWindow::showAbout() {
    if (!about_) {
        about_ = new AboutWindow(this);
        // Closing deletes the window, so about_ must read as null afterwards for the next call to
        // make a new one. The listing and the conversion windows work the same way.
        about_->setAttribute(Qt::WA_DeleteOnClose);
    }
    about_->show();
    about_->raise();
    about_->activateWindow();
}

void MainWindow::openWavAnalyser() {
    // Made at the first use and kept: no deletion on close is set here, so a later call opens the
    // next file in the same window.
    if (wavAnalyser_ == nullptr)
        wavAnalyser_ = new WavAnalyserWindow(this);
    OpenInWavAnalyser(*wavAnalyser_, *dialogs_);
}

// "Leggi file registrazione": its own file choice, which leaves the current
// recording as it is; "Esci" unloads it.
void MainWindow::showListing() {
    if (!listing_) {
        listing_ = new ListingWindow(*dialogs_, kVoltRange, this);
        listing_->setAttribute(Qt::WA_DeleteOnClose);
    }
    listing_->show();
    listing_->raise();
    listing_->activateWindow();
}

// Each call opens a further window, so several recordings can be looked at side by side.
void MainWindow::showOverview() {
    const QString chosen = dialogs_->openFile(RecordingFilter());
    if (chosen.trimmed().isEmpty())
        return;
    const std::string path = chosen.toStdString();
    // The summary is made on the first look at a recording: a wait.
    wait_->showWaiting();
    // A store that does not open is no obstacle: the data is loaded with a null store.
    AnnotationStore* db = annotations_->openAnnotationDb().ok() ? annotations_.get() : nullptr;
    Result<OverviewData> data = LoadOverviewData(path, db);
    // Hidden before the result is looked at, so the wait window is gone on failure too and does
    // not stand beside the message.
    wait_->hideWaiting();
    if (!data) {
        dialogs_->inform(QString::fromStdString(data.message()), BoxIcon::Exclamation);
        return;
    }
    auto* window = new OverviewWindow(std::move(data.value()), FileTitle(path), *dialogs_, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &OverviewWindow::playbackWanted, this, &MainWindow::playFromAnotherWindow);
    window->show();
}

void MainWindow::playFromAnotherWindow(const QString& file, qint64 record) {
    // Playback and a live session share the run state, so a request is refused unless it is idle;
    // nothing that runs is stopped for it.
    if (run_.idle())
        playback_->playFrom(file.toStdString(), record);
    else
        dialogs_->inform(QStringLiteral("Fermare prima la sessione in corso."));
}

void MainWindow::showEvents() {
    const QString chosen = dialogs_->openFile(RecordingFilter());
    if (chosen.trimmed().isEmpty())
        return;
    const std::string path = chosen.toStdString();
    // Without a store the window still opens, with an empty list of gaps. A store that opens but
    // cannot give the gaps ends the action with a message.
    AnnotationStore* db = annotations_->openAnnotationDb().ok() ? annotations_.get() : nullptr;
    std::vector<RecordingGap> gaps;
    if (db) {
        Result<std::vector<RecordingGap>> stored = LoadRecordingGaps(*db, FileTitle(path));
        if (!stored) {
            dialogs_->inform(QString::fromStdString(stored.message()), BoxIcon::Exclamation);
            return;
        }
        gaps = std::move(stored.value());
    }
    auto* window = new EventsWindow(path, std::move(gaps), db, *dialogs_, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &EventsWindow::playbackWanted, this, &MainWindow::playFromAnotherWindow);
    window->show();
}

void MainWindow::showConversion() {
    if (!conversion_) {
        conversion_ = new WavConversionWindow(*dialogs_, *wait_, this);
        conversion_->setAttribute(Qt::WA_DeleteOnClose);
    }
    conversion_->show();
    conversion_->raise();
    conversion_->activateWindow();
}

void MainWindow::showBandGraph() {
    // The graph is made in the constructor and kept, so this only shows it and brings it forward.
    bandGraph_->show();
    bandGraph_->raise();
    bandGraph_->activateWindow();
}

// While a modal dialog of the program is open, the loops do not advance.
bool MainWindow::modalDialogOpen() {
    // Given as the hold to both the playback and the live controller, so one open dialog stops
    // both from advancing.
    return QApplication::activeModalWidget() != nullptr;
}

// Ending the program: whatever is being recorded is completed first (the
// complete blocks in the file, the WAV files with their sizes, the LED out),
// then the device is stopped and every window closes.
void MainWindow::closeEvent(QCloseEvent* event) {
    // A second close event finds ended_ set and skips the shutdown. The flag is set before the
    // steps, so a close that arrives during them does not repeat them.
    if (!ended_) {
        ended_ = true;
        playback_->abandon();
        // Both checks are needed when startUp() gave up early: neither the controller nor the
        // device exists then.
        if (live_)
            live_->endForExit();
        if (device_)
            device_->stopDevice();
        channelsWindow_->close();
        bandGraph_->close();
    }
    // The close is not refused, even during a recording; it has been completed by now.
    event->accept();
}

}  // namespace virelo
