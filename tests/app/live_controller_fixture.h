/*
 * Wires a LiveController to doubles that the test drives by hand. A test queues frames and dialog
 * answers, calls start(), moves time with runTicks() and ends with stopAndWait(); then it checks
 * the files, the device calls and what the signals left in shown_. The answers must be queued
 * before start(), which asks for them. The run state is shared with the controller, so a stop or a
 * pause set on it reaches the session.
 */
#pragma once

// Whole live sessions through the live controller: scripted dialogs, frames
// from a fake device paced by a timer the test moves, recordings in a
// temporary folder.

#include <gtest/gtest.h>

#include <QObject>
#include <QString>
#include <filesystem>
#include <string>
#include <vector>

#include "annotations/annotation_db.h"
#include "app/live_controller.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_device_link.h"
#include "tests/support/file_helpers.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"
#include "traces/screen_pager.h"

namespace virelo::testing {

// Little-endian. The cast to uint8_t keeps bytes from 0x80 up from being sign-extended where char
// is signed: BC 02 00 00 gives 188 + 512 = 700. Four bytes must exist from the offset on.
inline uint32_t Le32(const std::string& bytes, size_t offset) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + 3])) << 24;
}

// The value of channel c (1..4) in frame n (1-based): every byte value,
// the replaced ones included, turns up.
inline int Sample(int n, int c) {
    // 7 and 256 share no factor, so 256 consecutive frames give a channel each value once.
    // Sample(33, 1) is 262 % 256 = 6.
    return (n * 7 + c * 31) % 256;
}

// Counts the steps the screen pager draws.
struct StepCounter : TraceDrawer {
    // Never reset by a new screen, so it counts the whole session.
    int steps = 0;
    void startNewScreen() override {}
    void drawStep(const SampleFrame&, TraceCursor&) override { ++steps; }
};

// What the controller told the window.
struct Shown {
    int starting = 0;
    int stopped = 0;
    // Every change in order, while the time, record and block below keep only the latest.
    std::vector<bool> lamp;
    QString startTime;
    int64_t lastRecord = 0;
    std::vector<uint8_t> lastBlock;
};

class LiveControllerTest : public ::testing::Test {
  protected:
    LiveControllerTest()
        : annotations_(folder_.path()),
          elapsed_(clock_),
          pager_(&sink_),
          live_(LiveController::Parts{run_, current_, dialogs_, device_, annotations_, elapsed_,
                                      pager_, clock_, &timer_}) {
        std::filesystem::create_directories(recordings());
        QObject::connect(&live_, &LiveController::starting, [this] { ++shown_.starting; });
        QObject::connect(&live_, &LiveController::stopped, [this] { ++shown_.stopped; });
        QObject::connect(&live_, &LiveController::recordingLampChanged,
                         [this](bool on) { shown_.lamp.push_back(on); });
        QObject::connect(&live_, &LiveController::startTimeShown,
                         [this](const QString& time) { shown_.startTime = time; });
        QObject::connect(&live_, &LiveController::recordWritten,
                         [this](int64_t record) { shown_.lastRecord = record; });
        QObject::connect(&live_, &LiveController::blockRecorded, [this](const SampleBlock& block) {
            shown_.lastBlock.assign(block.begin(), block.end());
        });
    }
    // A test may end with its session still running; the stop is requested while all members still
    // exist.
    ~LiveControllerTest() override {
        if (live_.sessionRunning())
            run_.requestStop();
    }

    // Recordings go to a folder of their own, apart from the program's.
    std::string recordings() const { return folder_.path() + "/rec"; }
    std::string path(const std::string& name) const { return recordings() + "/" + name; }
    // Queues the first frame that Start reads before its loop, then frames
    // 1..count.
    void queueFrames(int count) {
        // Every call queues this frame, so queueFrames(0) adds it alone.
        device_.queueChannels(128, 128, 128, 128);
        for (int n = 1; n <= count; ++n) {
            device_.queueChannels(Sample(n, 1), Sample(n, 2), Sample(n, 3), Sample(n, 4));
        }
    }
    bool runTicks(int count) {
        LiveSession* session = live_.session();
        // Taken before the timer moves, or passes made meanwhile would raise the target. A session
        // must be running.
        int64_t target = session->passes() + count;
        // Multiplied in 64 bits before dividing: 700 ticks of 10 ms are 7,000,000,000 ns, too many
        // for a 32-bit int.
        timer_.advanceMs(int64_t{count} * session->schedule().periodNs() / 1'000'000);
        return PumpUntil([&] { return session->passes() >= target; });
    }
    bool stopAndWait() {
        run_.requestStop();
        return PumpUntil([&] { return !live_.sessionRunning(); });
    }
    void answerRecording(const std::string& chosen, const QString& comment, bool wav) {
        dialogs_.answerYes();
        dialogs_.answerFile(QString::fromStdString(chosen));
        dialogs_.answerText(comment);
        if (wav) {
            dialogs_.answerYes();
        } else {
            dialogs_.answerNo();
        }
    }
    std::vector<std::string> ledCalls() const {
        std::vector<std::string> leds;
        for (const auto& call : device_.calls()) {
            // True only for a name that begins with LED, so StartDevice is left out.
            if (call.rfind("LED", 0) == 0)
                leds.push_back(call);
        }
        return leds;
    }

    // The order matters: annotations_ needs the folder, elapsed_ the clock, pager_ the sink, and
    // live_ all the parts above it.
    testing::TempFolder folder_;
    RunState run_;
    CurrentRecording current_;
    ScriptedDialogs dialogs_;
    FakeClock clock_;
    FakeTickTimer timer_;
    FakeDeviceLink device_;
    AnnotationDb annotations_;
    ElapsedClock elapsed_;
    StepCounter sink_;
    ScreenPager pager_;
    LiveController live_;
    Shown shown_;
};

}  // namespace virelo::testing
