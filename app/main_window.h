#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>

#include "acquisition/device_link.h"
#include "analysis/band_graph_window.h"
#include "annotations/annotation_db.h"
#include "annotations/mark_book.h"
#include "app/colour_file.h"
#include "app/elapsed_clock.h"
#include "app/export_actions.h"
#include "app/live_controller.h"
#include "app/main_window_layout.h"
#include "app/mark_controller.h"
#include "app/notes_actions.h"
#include "app/playback_controller.h"
#include "common/current_recording.h"
#include "common/dialogs.h"
#include "common/run_state.h"
#include "common/wait_window.h"
#include "labdb/database_choice.h"
#include "playback/listing_window.h"
#include "traces/channels_window.h"
#include "traces/trace_view.h"
#include "update/update_check.h"
#include "wav/wav_conversion_window.h"
#include "wavanalyser/wav_analyser_window.h"

namespace virelo {

class AboutWindow;
class SharedChangesWatch;

// Loads the device link at the program's first call into the device; fails
// with a message for the user when it cannot.
using DeviceLoader = std::function<Result<std::unique_ptr<DeviceLink>>()>;

// `Form1`: the program. It owns the run state, the current recording and the
// rooms of the window (the frames, the trace drawing, the live, playback and
// mark controllers), prepares every subsystem in a fixed order at start-up,
// carries the menus, the colours and the About window, and wires the rooms
// together.
class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    struct Options {
        DeviceLoader loadDevice;
        std::string programFolder;       // database and colour file
        Dialogs* dialogs = nullptr;      // null: the program's real dialogs
        const Clock* clock = nullptr;    // null: the system's clocks
        TickTimer* tickTimer = nullptr;  // null: the system's monotonic clock
        // Opens a web page for the update check; null: the user's browser.
        std::function<bool(const QUrl&)> openPage;
    };
    explicit MainWindow(Options options);
    ~MainWindow() override;

    // Start-up, in its fixed order. False when the program cannot start (the
    // user has been told why).
    bool startUp();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // Gives the display settings their start values.
    void setStartValues();
    void drawGrid();
    void showScaleLabels();
    void updateStepSettings();
    void toggleChannelsWindow();
    void showChannelsWindow();
    void updateSpectrum(const SampleBlock& channel1);
    // What the window shows of the run state: the Pause button, and the
    // buttons a running loop disables.
    void followRunState();

    void connectFrames();
    void connectMenus();
    void connectLive();
    void connectPlayback();
    void connectNotes();
    void connectMarks();
    void showCaptionWithRecording();
    void openMarkComment(const std::string& title, int32_t record, bool listing);
    void resetStartValues();
    void chooseColour(bool ripple);
    void applyChannelColours();
    void showAbout();
    void showBandGraph();
    void openWavAnalyser();
    void showListing();
    // "Panoramica giorni…": a recording (or its series) folded by day; a
    // click in it plays the recording from there.
    void showOverview();
    void showEvents();
    // A window asked to play a recording from a record: only when no
    // session runs.
    void playFromAnotherWindow(const QString& file, qint64 record);
    void showConversion();
    void notAvailableYet();
    // A newer version was published and its page opened: the program ends
    // as "Fine" ends it (once start-up is over).
    void endForUpdate();
    void report(const Status& status);
    static bool modalDialogOpen();

    Options options_;
    std::unique_ptr<Dialogs> ownDialogs_;
    Dialogs* dialogs_;
    SteadyClock systemClock_;
    const Clock* clock_;
    RunState run_;
    CurrentRecording current_;
    TimingControls* timing_;
    MainWindowFrames frames_;
    MainWindowMenus menus_;
    ChannelsWindow* channelsWindow_;
    BandGraphWindow* bandGraph_;
    std::unique_ptr<TraceView> traces_;
    TraceColours colours_;
    std::unique_ptr<DeviceLink> device_;
    // The annotation store the user chose; the SQLite file, and the reason
    // told at start-up, when the choice cannot be used.
    std::unique_ptr<AnnotationStore> ChooseStore(const std::string& programFolder);
    // Others' changes on a lab's server shown in the open windows.
    void watchSharedChanges();
    // Sends what waits for the server and says how much still waits.
    void showWaitingChanges();
    static constexpr int kWaitingChangesMilliseconds = 1000;
    QLabel* waitingChanges_ = nullptr;
    std::unique_ptr<AnnotationStore> annotations_;
    std::string storeChoiceProblem_;
    DatabaseChoice databaseChoice_;
    SharedChangesWatch* sharedChanges_ = nullptr;
    std::unique_ptr<MarkBook> markBook_;
    ElapsedClock* elapsed_;
    WaitWindow* wait_;
    UpdateCheck* updateCheck_;
    ExportActions* exports_;
    NotesActions* notes_;
    MarkController* marks_;
    WavAnalyserWindow* wavAnalyser_ = nullptr;  // made at its first use, kept for the run
    QPointer<ListingWindow> listing_;
    QPointer<AboutWindow> about_;
    QPointer<WavConversionWindow> conversion_;
    std::unique_ptr<PlaybackController> playback_;
    std::unique_ptr<LiveController> live_;
    bool ended_ = false;
    bool startingUp_ = false;
    bool endAfterStartUp_ = false;
};

}  // namespace virelo
