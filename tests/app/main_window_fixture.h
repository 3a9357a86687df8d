#pragma once

// The main window started up as the program starts it, with scripted
// dialogs, a clock and a tick timer the test moves, and a device link that
// records its calls; its program folder is a temporary one.

#include <gtest/gtest.h>

#include <QStringList>
#include <QUrl>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_device_link.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"

namespace virelo::testing {

class MainWindowTest : public ::testing::Test {
  protected:
    // A window started up as the program starts it; the device fake stays
    // reachable through device_.
    std::unique_ptr<MainWindow> start(bool withDevice = true) {
        MainWindow::Options options;
        options.programFolder = folder_.path();
        options.dialogs = &dialogs_;
        options.clock = &clock_;
        options.tickTimer = &timer_;
        options.openPage = [this](const QUrl& url) {
            pagesOpened_ << url.toString();
            return true;
        };
        options.loadDevice = [this, withDevice]() -> Result<std::unique_ptr<DeviceLink>> {
            if (!withDevice) {
                return Status::Failure(
                    "Impossibile caricare la libreria del registratore libvx310d.so");
            }
            auto device = std::make_unique<FakeDeviceLink>();
            device_ = device.get();
            return std::unique_ptr<DeviceLink>(std::move(device));
        };
        auto window = std::make_unique<MainWindow>(std::move(options));
        started_ = window->startUp();
        return window;
    }
    // Frames for a session, and the answers of Start's questions for a
    // recording chosen as name in the program folder, without WAV files.
    void prepareRecording(const std::string& name) {
        for (int n = 0; n <= 600; ++n)
            device_->queueChannels(n % 256, 100, 100, 100);
        dialogs_.answerYes();
        dialogs_.answerFile(QString::fromStdString(folder_.path() + "/" + name));
        dialogs_.answerText("");
        dialogs_.answerNo();
    }
    std::string colourFile() const { return folder_.path() + "/Virelo_conf.txt"; }

    testing::TempFolder folder_;
    ScriptedDialogs dialogs_;
    FakeClock clock_;
    FakeTickTimer timer_;
    FakeDeviceLink* device_ = nullptr;
    QStringList pagesOpened_;
    bool started_ = false;
};

}  // namespace virelo::testing
