#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>

#include <QTimer>

#include "acquisition/channels_window.h"
#include "acquisition/device_link.h"
#include "acquisition/live_session.h"
#include "acquisition/session_recorder.h"
#include "acquisition/trace_display.h"
#include "analysis/band_graph_window.h"
#include "analysis/block_fourier.h"
#include "annotations/annotation_db.h"
#include "app/colour_file.h"
#include "app/form1_controls.h"
#include "common/dialogs.h"
#include "common/program_state.h"
#include "playback/playback_engine.h"

namespace virelo {

// Loads the device link at the program's first call into the device; null
// with a message for the user when it cannot.
using DeviceLoader = std::function<std::unique_ptr<DeviceLink>(QString* error)>;

// `Form1`: the program. It owns the program state, prepares every subsystem
// in a fixed order at start-up, carries the menus and draws the traces.
class MainWindow : public QMainWindow, private LiveSessionView, private PlaybackView {
    Q_OBJECT
  public:
    struct Options {
        DeviceLoader loadDevice;
        std::string programFolder;       // database and colour file
        Dialogs* dialogs = nullptr;      // null: the program's real dialogs
        const Clock* clock = nullptr;    // null: the system's clocks
        TickTimer* tickTimer = nullptr;  // null: the system's monotonic clock
    };
    explicit MainWindow(Options options);
    ~MainWindow() override;

    // Start-up, in its fixed order. False when the program cannot start (the
    // user has been told why).
    bool startUp();

    // Gives the display settings their start values.
    void SetStartValues();
    // Clears and redraws the grid (and the channels 3 and 4 grid while that
    // window is on), then the scale labels.
    void drawGrid();
    void updateScaleLabels();
    // One step of every enabled channel from frame.
    void drawSampleStep(const SampleFrame& frame) override;
    void toggleChannelsWindow();
    // Shows the lamps as the display left them.
    void refreshLamps();

    // A live session: Start asks whether to record, prepares the window and
    // runs the sampling loop until Stop, the session limit or a failed
    // write ends it. Stop ends whatever runs and restores the idle window.
    void Start();
    void Stop();
    void togglePause();
    // Timer1: the elapsed time of the session (and its length limit).
    void showElapsedTime();
    // The spectrum of a block of 512 channel 1 bytes, drawn on the band graph.
    void updateSpectrum(BlockBytes channel1);

    // Playback of the current recording from its first data record: "Play"
    // chooses the file first, "RePlay" plays the last one again.
    void Play();
    void RePlay();
    void PlayRecording();
    PlaybackEngine& playback() { return *playback_; }

    // Navigation: four records back or forward, or where the scroll bar is.
    void jumpBack();
    void jumpForward();
    void scrollBarMoved(int value);

    // Timing controls: the speed, the seconds per screen and the zoom.
    void slowerSpeed();
    void fasterSpeed();
    void fewerSecondsPerScreen();
    void moreSecondsPerScreen();
    void zoomOut();
    void zoomIn();

    ProgramState& state() { return state_; }
    Form1Controls& controls() { return controls_; }
    TraceDisplay& display() { return *display_; }
    AlertLamps& lamps() { return lamps_; }
    ChannelsWindow& channelsWindow() { return *channelsWindow_; }
    DeviceLink* device() { return device_.get(); }
    Dialogs& dialogs() { return *dialogs_; }
    const TraceColours& colours() const { return colours_; }
    StepSettings stepSettings() const;
    LiveSession* session() { return session_.get(); }
    SessionRecorder* recorder() { return recorder_.get(); }
    BandGraphWindow& bandGraph() { return *bandGraph_; }
    const BandSpectrum& spectrum() const { return spectrum_; }
    QTimer& timer1() { return timer1_; }
    AnnotationDb& annotations() { return *annotations_; }
    const QString& fileInfoText() const { return fileInfoText_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // LiveSessionView
    void startNewScreen() override;
    void showTickTime() override;
    void showRecordWritten(int64_t record) override;
    // PlaybackView
    void showRecordNumber(int64_t nextRecord) override;
    void moveScrollBar(int64_t value) override;
    void showRecordTime(const std::string& hhmmss) override;
    void afterRecordRead() override;
    void analyseBlock(BlockBytes channel1) override;
    std::optional<double> speed() override;
    std::optional<double> zoom() override;
    void resetZoomToOne() override;
    double samplesPerSecond() override;
    double secondsPerScreen() override;

    void playbackFinished(PlaybackEngine::End end);
    void lookUpKnobSettings();
    // Sets the scroll bar without its change being taken as a jump.
    void setScrollBar(int maximum, std::optional<int> value = std::nullopt);
    void moveSecondsPerScreen(int step);
    void moveZoom(int step);

    bool startRecording();
    void stopRecording();
    void finishWavFiles();
    void sessionFinished(LiveSession::End end);
    void setNavigationEnabled(bool enabled);
    void setPauseColour();
    void showBandGraph();
    void endSessionForExit();
    static bool modalDialogOpen();
    void resumeLoops();
    QString timeOfDayText() const;

    void connectControls();
    void resetStartValues();
    void chooseColour(bool ripple);
    void showAbout();
    void applyChannelColours();
    void notAvailableYet();
    // Tells the user about a database failure; the program goes on.
    void reportDatabase(const DbStatus& status);

    Options options_;
    std::unique_ptr<Dialogs> ownDialogs_;
    Dialogs* dialogs_;
    ProgramState state_;
    Form1Controls controls_;
    AlertLamps lamps_;
    TraceColours colours_;
    std::unique_ptr<DeviceLink> device_;
    ChannelsWindow* channelsWindow_;
    std::unique_ptr<TraceDisplay> display_;
    SteadyClock systemClock_;
    const Clock* clock_;
    std::unique_ptr<SessionRecorder> recorder_;
    std::unique_ptr<LiveSession> session_;
    QTimer timer1_;
    int64_t elapsedBaseMs_ = 0;
    std::unique_ptr<AnnotationDb> annotations_;
    std::unique_ptr<PlaybackEngine> playback_;
    BandSpectrum spectrum_;
    BandGraphWindow* bandGraph_;
    QString fileInfoText_;
    bool ended_ = false;
};

}  // namespace virelo
