#pragma once

#include <QProcess>
#include <QString>
#include <memory>
#include <string>

#include "tests/support/temp_folder.h"

namespace virelo::testing {

// A PulseAudio daemon of the test's own, with one null sink whose monitor
// can be recorded: started in a temporary folder (its own runtime, state
// and configuration, nothing of the user's touched), reached through its
// socket only, and ended with the test (also if the test process dies).
class SoundServer {
  public:
    SoundServer() = default;
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Starts the daemon and waits until it answers. On failure returns why
    // (a missing program, a daemon that will not start).
    std::string start();
    void stop();

    // "unix:<socket>", for PULSE_SERVER.
    QString address() const { return QStringLiteral("unix:") + socket_; }
    QString sinkName() const { return QStringLiteral("virelo_test"); }

    // Records the sink's monitor as 16-bit mono samples at `rate` into path.
    std::string startRecording(const std::string& path, int rate);
    void stopRecording();

  private:
    std::unique_ptr<TempFolder> folder_;
    QString socket_;
    std::unique_ptr<QProcess> daemon_;
    std::unique_ptr<QProcess> recorder_;
};

}  // namespace virelo::testing
