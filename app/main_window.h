#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>

#include "acquisition/channels_window.h"
#include "acquisition/device_link.h"
#include "acquisition/trace_display.h"
#include "app/colour_file.h"
#include "app/form1_controls.h"
#include "common/dialogs.h"
#include "common/program_state.h"

namespace virelo {

// Loads the device link at the program's first call into the device; null
// with a message for the user when it cannot.
using DeviceLoader = std::function<std::unique_ptr<DeviceLink>(QString* error)>;

// `Form1`: the program. It owns the program state, prepares every subsystem
// in a fixed order at start-up, carries the menus and draws the traces.
class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    struct Options {
        DeviceLoader loadDevice;
        std::string programFolder;   // database and colour file
        Dialogs* dialogs = nullptr;  // null: the program's real dialogs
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
    void drawSampleStep(const SampleFrame& frame);
    void toggleChannelsWindow();
    // Shows the lamps as the display left them.
    void refreshLamps();

    ProgramState& state() { return state_; }
    Form1Controls& controls() { return controls_; }
    TraceDisplay& display() { return *display_; }
    AlertLamps& lamps() { return lamps_; }
    ChannelsWindow& channelsWindow() { return *channelsWindow_; }
    DeviceLink* device() { return device_.get(); }
    Dialogs& dialogs() { return *dialogs_; }
    const TraceColours& colours() const { return colours_; }
    StepSettings stepSettings() const;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void connectControls();
    void resetStartValues();
    void chooseColour(bool ripple);
    void showAbout();
    void applyChannelColours();
    void notAvailableYet();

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
    bool ended_ = false;
};

}  // namespace virelo
