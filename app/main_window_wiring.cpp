// How the rooms of the main window talk: the frames' clicks reach the
// controllers, the controllers' news reach the frames.

#include <QSignalBlocker>

#include "annotations/mark_comment_window.h"
#include "app/main_window.h"
#include "app/recorder_name.h"
#include "app/version.h"
#include "common/user_settings.h"
#include "recording/recording_series.h"

namespace virelo {

// Call it once, after the timing controls, the channels window and the band graph exist. A second
// call would double every connection made here, and two togglePause calls for one click would
// cancel each other. The lambdas look up `traces_` and `notes_` only when they run, so those must
// exist before the first such signal.
void MainWindow::connectFrames() {
    MainWindowFrames& f = frames_;
    connect(f.trace, &TraceFrame::channelsButtonClicked, this, &MainWindow::toggleChannelsWindow);
    // A click on the panel and the Pause button change the same run state. Neither touches the
    // button's look: that follows from RunState::changed through followRunState, so the two ways
    // cannot disagree.
    connect(f.trace, &TraceFrame::panelClicked, &run_, &RunState::togglePause);
    connect(f.playback, &PlaybackFrame::pauseClicked, &run_, &RunState::togglePause);
    connect(f.playback, &PlaybackFrame::stopClicked, &run_, &RunState::requestStop);
    connect(f.record, &RecordFrame::stopClicked, &run_, &RunState::requestStop);
    connect(&run_, &RunState::changed, this, &MainWindow::followRunState);
    connect(&current_, &CurrentRecording::changed, this, &MainWindow::showCaptionWithRecording);
    // One slot serves both channel frames and the peak trigger below, so it has to read the
    // controls itself rather than learn from the signal which one changed.
    for (ChannelFrame* channels : {f.channels12, f.channels34})
        connect(channels, &ChannelFrame::changed, this, &MainWindow::updateStepSettings);
    connect(f.peaks, &PeaksFrame::triggerChanged, this, &MainWindow::updateStepSettings);
    connect(timing_, &TimingControls::scaleLabelsChanged, f.trace, &TraceFrame::showScaleLabels);
    // Closing the channels 3 and 4 window brings its channels back, as its
    // button does; the band graph and that window never cover each other.
    connect(channelsWindow_, &ChannelsWindow::closedByUser, this, [this] {
        // Does nothing when the traces already count the window as hidden, so a late close cannot
        // switch the channels a second time.
        if (traces_->channelsWindowShown())
            traces_->setChannelsWindowShown(false);
    });
    connect(bandGraph_, &BandGraphWindow::placed, this, [this] {
        if (channelsWindow_->isVisible())
            channelsWindow_->placeUnder(*this, bandGraph_);
        notes_->placeKnobWindowIfShown();
    });
}

// Restores the remembered choices as well as connecting the items, so the export actions, the
// update check, the notes actions and the mark controller must exist by now. The live controller
// may still be missing; the split choice below allows for that.
void MainWindow::connectMenus() {
    MainWindowMenus& m = menus_;
    connect(m.resetStartValues, &QAction::triggered, this, &MainWindow::resetStartValues);
    connect(m.rippleColour, &QAction::triggered, this, [this] { chooseColour(true); });
    connect(m.tideColour, &QAction::triggered, this, [this] { chooseColour(false); });
    connect(m.about, &QAction::triggered, this, &MainWindow::showAbout);
    // Goes through close(), so closeEvent has its say just as it does for the window's own close
    // button.
    connect(m.quit, &QAction::triggered, this, &MainWindow::close);
    connect(m.bandGraph, &QAction::triggered, this, &MainWindow::showBandGraph);
    connect(m.checkForUpdates, &QAction::triggered, updateCheck_, &UpdateCheck::runAutomatic);
    connect(m.downloadPage, &QAction::triggered, updateCheck_, &UpdateCheck::runManual);
    connect(m.exportEdf, &QAction::triggered, exports_, &ExportActions::exportEdf);
    connect(m.exportCsv, &QAction::triggered, exports_, &ExportActions::exportCsv);
    // The style is loaded and the tick set before `toggled` is connected, so restoring the choice
    // does not write it back to the settings.
    exports_->setCsvStyle(RememberedCsvStyle());
    m.italianCsv->setChecked(exports_->csvStyle() == CsvStyle::Italian);
    connect(m.italianCsv, &QAction::toggled, this, [this](bool italian) {
        const CsvStyle style = italian ? CsvStyle::Italian : CsvStyle::Plain;
        exports_->setCsvStyle(style);
        RememberCsvStyle(style);
    });
    // How recordings are split, remembered between runs.
    const std::pair<QAction*, const char*> splits[] = {
        {m.splitNone, ""}, {m.splitHour, "hour"}, {m.splitSixHours, "6h"}, {m.splitDay, "day"}};
    // The stored text is compared with the texts of the table above, the same ones that a click
    // stores and ParseSplitPeriod reads. A text changed in one place would no longer match what
    // users already have stored.
    const QString rememberedSplit = LoadUserSetting(QStringLiteral("recording/split"));
    for (auto [action, period] : splits) {
        const QString text = QString::fromLatin1(period);
        action->setChecked(text == rememberedSplit);
        // `triggered` comes only for the item the user picked. With `toggled`, going from "hour"
        // to "day" would also fire for the hour item as it loses its tick, and could store the
        // wrong text. The lambda keeps its own copy of `text`, which ends with each turn of the
        // loop.
        connect(action, &QAction::triggered, this, [this, text] {
            StoreUserSetting(QStringLiteral("recording/split"), text);
            // Without a live controller the choice is still stored; there is just nobody to tell
            // at once.
            if (live_)
                live_->setSplitSeconds(ParseSplitPeriod(text.toStdString()));
        });
    }
    // A stored text that matches nothing, such as "2h", leaves all four items unticked, so the
    // single file becomes the choice shown. setChecked does not emit `triggered`, so the stored
    // text stays as it was until the user picks an item.
    if (!m.splitHour->isChecked() && !m.splitSixHours->isChecked() && !m.splitDay->isChecked())
        m.splitNone->setChecked(true);
    connect(m.recorderName, &QAction::triggered, this, [this] { AskRecorderName(*dialogs_); });
    connect(m.wavAnalyser, &QAction::triggered, this, &MainWindow::openWavAnalyser);
    connect(m.listing, &QAction::triggered, this, &MainWindow::showListing);
    connect(m.overview, &QAction::triggered, this, &MainWindow::showOverview);
    connect(m.events, &QAction::triggered, this, &MainWindow::showEvents);
    connect(m.convertToWav, &QAction::triggered, this, &MainWindow::showConversion);
    connect(m.exportNotes, &QAction::triggered, notes_, &NotesActions::exportNotesAndMarks);
    connect(m.knobSettings, &QAction::triggered, notes_, &NotesActions::showKnobWindow);
    connect(m.deleteAllMarks, &QAction::triggered, marks_, &MarkController::deleteAllMarks);
}

// Needs `live_`, the timing controls, the elapsed clock, the notes actions and the mark
// controller. The playback controller is used only when a session starts, but without a check, so
// it must exist before the user can press Start.
void MainWindow::connectLive() {
    LiveController* live = live_.get();
    MainWindowFrames& f = frames_;
    // The present value is handed over first, because the connection brings only later changes.
    live->setSecondsPerScreen(timing_->secondsPerScreen());
    connect(timing_, &TimingControls::secondsPerScreenChanged, live,
            &LiveController::setSecondsPerScreen);
    connect(f.record, &RecordFrame::startClicked, live, &LiveController::start);
    connect(elapsed_, &ElapsedClock::elapsedShown, f.elapsed, &ElapsedFrame::showElapsed);
    // The recording limit is checked at the clock's ticks, so it can act no more finely than the
    // clock ticks.
    connect(elapsed_, &ElapsedClock::ticked, live, &LiveController::checkLimit);
    // The mark controller sends this for a click even when no recording is current, so the flag
    // can wait for a recording that has not begun.
    connect(marks_, &MarkController::blockFlagWanted, live, &LiveController::flagNextBlock);
    // Clears what an earlier playback left on screen. The record number is set last, after
    // playback has given way, so a number shown on its way out does not stay.
    connect(live, &LiveController::starting, this, [this] {
        timing_->setSpeed(20);
        frames_.elapsed->setElapsedVisible(true);
        bandGraph_->reset();
        playback_->giveWayToLiveSession();
        frames_.recordNumber->showRecord(0);
    });
    connect(live, &LiveController::sessionBegins, this, &MainWindow::drawGrid);
    // A named recording starts: its knob positions are asked for.
    connect(live, &LiveController::recordingLampChanged, notes_, [this](bool on) {
        // Only the lamp going on opens the knob window; going off leaves it alone. The record
        // frame gets the same signal below and follows both changes.
        if (on)
            notes_->showKnobWindow();
    });
    connect(live, &LiveController::recordingLampChanged, f.record, &RecordFrame::showRecording);
    connect(live, &LiveController::startTimeShown, f.times, &TimesFrame::showStart);
    connect(live, &LiveController::tickTimeShown, f.times, &TimesFrame::showNow);
    connect(live, &LiveController::recordWritten, f.recordNumber, &RecordNumberFrame::showRecord);
    connect(live, &LiveController::blockRecorded, this, &MainWindow::updateSpectrum);
    connect(live, &LiveController::channelsWindowWanted, this, &MainWindow::showChannelsWindow);
    connect(live, &LiveController::recorderNotice, f.trace, &TraceFrame::showNotice);
    // The conversion window may never have been opened, or may be gone: its QPointer is then null
    // and there is no Start button to enable.
    connect(live, &LiveController::stopped, this, [this] {
        if (conversion_)
            conversion_->enableStart();
    });
}

// Needs `playback_` and the timing controls. It works without a live controller, whose session
// settings are then replaced by default ones.
void MainWindow::connectPlayback() {
    PlaybackController* playback = playback_.get();
    MainWindowFrames& f = frames_;
    // Looks up the sampling rate and the seconds per screen each time it is called, so the
    // connection below can keep a copy of the lambda without keeping old numbers.
    auto timeScale = [this] {
        SessionSettings settings = live_ ? live_->sessionSettings() : SessionSettings{};
        return TimeScale{settings.samplesPerSecond, timing_->secondsPerScreen()};
    };
    playback->setTimeScale(timeScale());
    playback->setSpeed(timing_->speed());
    playback->setZoom(timing_->zoom());
    // Only a change of the seconds per screen builds a new scale here; a changed sampling rate is
    // picked up along with it, not by itself.
    connect(timing_, &TimingControls::secondsPerScreenChanged, this,
            [playback, timeScale] { playback->setTimeScale(timeScale()); });
    connect(timing_, &TimingControls::speedChanged, playback, &PlaybackController::setSpeed);
    connect(timing_, &TimingControls::zoomChanged, playback, &PlaybackController::setZoom);
    // The one connection that runs back to the timing controls: the controller can turn down a
    // zoom, and the control must then show what is really in use.
    connect(playback, &PlaybackController::zoomCorrected, timing_, &TimingControls::showZoomOfOne);

    connect(f.playback, &PlaybackFrame::playClicked, playback, &PlaybackController::play);
    connect(f.playback, &PlaybackFrame::replayClicked, playback, &PlaybackController::replay);
    connect(f.playback, &PlaybackFrame::backClicked, playback, &PlaybackController::jumpBack);
    connect(f.playback, &PlaybackFrame::forwardClicked, playback, &PlaybackController::jumpForward);
    connect(f.trace, &TraceFrame::scrolledTo, playback, &PlaybackController::scrollTo);

    connect(playback, &PlaybackController::channelsWindowWanted, this,
            &MainWindow::showChannelsWindow);
    connect(playback, &PlaybackController::elapsedTimeHidden, this,
            [this] { frames_.elapsed->setElapsedVisible(false); });
    connect(playback, &PlaybackController::knobSettingsFound, notes_,
            &NotesActions::applyPlaybackKnobs);
    // followRunState switches the scroll bar off for a live session and never on again, so this is
    // where it comes back.
    connect(playback, &PlaybackController::starting, this, [this] {
        bandGraph_->reset();
        frames_.trace->setScrollEnabled(true);
    });
    connect(playback, &PlaybackController::firstScreen, this, [this] {
        drawGrid();
        traces_->resetLamps();
    });
    // No level chosen means no search. The test is for a value being there, not for its size, so a
    // level of 0 would still be searched.
    connect(f.peaks, &PeaksFrame::searchClicked, this, [this] {
        if (std::optional<int> level = frames_.peaks->chosenLevel())
            playback_->searchPeak(*level);
    });
    connect(playback, &PlaybackController::startTimeShown, f.times, &TimesFrame::showStart);
    // The scroll bar takes an int, so the count is capped at 2147483647 before the cast. Without
    // the cap, 3000000000 records would become a negative range.
    connect(playback, &PlaybackController::recordCountKnown, this, [this](int64_t count) {
        frames_.trace->setScrollRange(static_cast<int>(std::min<int64_t>(count, INT32_MAX)));
    });
    // `next` is the record after the one just read. The number and the scroll bar both show it, so
    // they stay in step while the time belongs to the same reading.
    connect(playback, &PlaybackController::recordShown, this,
            [this](int64_t next, const QString& time) {
                frames_.recordNumber->showRecord(next);
                frames_.trace->showScrollRecord(next);
                frames_.times->showNow(time);
            });
    // Changes the number alone and leaves the scroll bar and the time where they are.
    connect(playback, &PlaybackController::recordNumberShown, f.recordNumber,
            &RecordNumberFrame::showRecord);
    connect(playback, &PlaybackController::blockToAnalyse, this, &MainWindow::updateSpectrum);
    connect(playback, &PlaybackController::markNoteCleared, f.markNote, &QPlainTextEdit::clear);
}

void MainWindow::connectNotes() {
    connect(frames_.notes, &NotesFrame::notesClicked, notes_, &NotesActions::openNotes);
}

// Needs both the mark controller and the playback controller, since playback is sender and
// receiver here.
void MainWindow::connectMarks() {
    MainWindowFrames& f = frames_;
    MarkController* marks = marks_;
    // Whether marking is on is read at the moment of the click; the controller keeps no copy of
    // the switch.
    connect(f.trace, &TraceFrame::traceClicked, this,
            [this] { marks_->traceClicked(frames_.playback->markingOn()); });
    connect(f.playback, &PlaybackFrame::markBackClicked, marks,
            &MarkController::jumpToPreviousMark);
    connect(f.playback, &PlaybackFrame::markForwardClicked, marks, &MarkController::jumpToNextMark);
    connect(f.notes, &NotesFrame::listMarksClicked, marks, &MarkController::listMarks);
    connect(f.notes, &NotesFrame::showNoteClicked, marks, &MarkController::showNoteClicked);
    connect(marks, &MarkController::markLineWanted, this, [this] { traces_->drawMarkLine(); });
    // The mark controller only finds the record; the move itself is left to playback.
    connect(marks, &MarkController::jumpWanted, playback_.get(), &PlaybackController::jumpToRecord);
    connect(marks, &MarkController::markNoteShown, f.markNote, &QPlainTextEdit::setPlainText);
    // The controller may turn down the tick the user has just made. Signals are blocked while the
    // box is set, so that the correction is not taken for another click and the question is not
    // asked again.
    connect(marks, &MarkController::markNotesShown, this, [this](bool shown) {
        QSignalBlocker quiet(&frames_.notes->showNoteBox());
        frames_.notes->showNoteBox().setChecked(shown);
        frames_.markNote->setVisible(shown);
    });
    connect(marks, &MarkController::commentWindowWanted, this, &MainWindow::openMarkComment);
    // The box is read for each record, so ticking it halfway through a playback works from the
    // next record on.
    connect(playback_.get(), &PlaybackController::recordShown, marks,
            [this](int64_t next, const QString& time) {
                marks_->recordRead(frames_.notes->showNotes(), next, time);
            });
    // A replay can begin on the same screen of the same recording, which recordRead would
    // otherwise take as already looked up, leaving its notes out.
    connect(playback_.get(), &PlaybackController::starting, marks,
            &MarkController::forgetShownNote);
}

// The comment window of one mark (a second request for the same mark brings
// it to the front): a deleted mark is told in the mark note box, a saved
// comment is shown again when its screen is in view.
void MainWindow::openMarkComment(const std::string& title, int32_t record, bool listing) {
    bool created = false;
    MarkCommentWindow* window = MarkCommentWindow::open(
        *dialogs_, *annotations_, title, record,
        listing ? MarkCommentWindow::Mode::Listing : MarkCommentWindow::Mode::AfterClick, this,
        &created);
    // A window that was already open got its connections when it was made; adding them again would
    // run each slot twice.
    if (!created)
        return;
    connect(window, &MarkCommentWindow::markDeleted, this,
            [this](int32_t, const QString& text) { frames_.markNote->setPlainText(text); });
    // Once the controller has forgotten the screen, the next record read looks it up again from
    // its start, so a comment on a record already passed is found too.
    connect(window, &MarkCommentWindow::commentSaved, marks_, &MarkController::forgetShownNote);
}

// The caption names the current recording, when there is one.
void MainWindow::showCaptionWithRecording() {
    setWindowTitle(current_.empty() ? VersionTitle()
                                    : CaptionWithFile(QString::fromStdString(current_.title())));
}

// A live session disables what would start a playback or move the record
// number, and takes the scroll bar; a running loop disables Start.
void MainWindow::followRunState() {
    // Everything is read from the run state and nothing from the signal, so calling this again
    // without a change does no harm.
    frames_.playback->showPaused(run_.paused());
    const bool live = run_.live();
    frames_.playback->setNavigationEnabled(!live);
    frames_.peaks->setSearchEnabled(!live);
    // Stricter than the two lines above: a playback also makes the run state not idle, so it
    // disables Start but leaves navigation and search usable.
    frames_.record->setStartEnabled(run_.idle());
    if (live) {
        frames_.trace->setScrollRange(0);
        frames_.trace->setScrollEnabled(false);
    }
}

void MainWindow::updateSpectrum(const SampleBlock& channel1) {
    // Read again for each block, so switching the Fourier setting works from the next block. Live
    // blocks and played ones both come through here.
    SessionSettings settings = live_ ? live_->sessionSettings() : SessionSettings{};
    if (!settings.fourier)
        return;
    bandGraph_->analyse(channel1, static_cast<int>(settings.samplesPerSecond));
}

}  // namespace virelo
