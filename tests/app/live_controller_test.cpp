// Whole live sessions through the live controller: Start, the recorder's
// dialogs, frames from a fake device paced by a clock the test moves, Stop.

#include "app/live_controller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "recording/recording_path.h"
#include "recording/recording_record.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_device_link.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

using testing::FakeClock;
using testing::FakeDeviceLink;
using testing::FakeTickTimer;
using testing::PumpUntil;

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

uint32_t Le32(const std::string& bytes, size_t offset) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + 3])) << 24;
}

// The value of channel c (1..4) in frame n (1-based): every byte value,
// the replaced ones included, turns up.
int Sample(int n, int c) {
    return (n * 7 + c * 31) % 256;
}

// Counts the steps the screen pager draws.
struct StepCounter : TraceDrawer {
    int steps = 0;
    void startNewScreen() override {}
    void drawStep(const SampleFrame&, TraceCursor&) override { ++steps; }
};

// What the controller told the window.
struct Shown {
    int starting = 0;
    int stopped = 0;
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
        device_.queueChannels(128, 128, 128, 128);
        for (int n = 1; n <= count; ++n) {
            device_.queueChannels(Sample(n, 1), Sample(n, 2), Sample(n, 3), Sample(n, 4));
        }
    }
    bool runTicks(int count) {
        LiveSession* session = live_.session();
        int64_t target = session->passes() + count;
        timer_.advanceMs(int64_t{count} * session->tickPeriodMs());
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
            if (call.rfind("LED", 0) == 0)
                leds.push_back(call);
        }
        return leds;
    }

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

TEST_F(LiveControllerTest, ARecordingOfThirteenHundredFramesWithItsWavFiles) {
    clock_.setLocal({2006, 12, 25, 14, 30, 15});
    queueFrames(1300);
    answerRecording(path("prova.txt"), "piantina di basilico", true);
    live_.start();
    ASSERT_TRUE(live_.sessionRunning());
    EXPECT_EQ(dialogs_.questions()[0],
              QString::fromUtf8("Vuoi attivare la registrazione? (lunghezza max nome file è di "
                                "45 caratteri) "));
    EXPECT_EQ(dialogs_.shown()[2].text, "Inserisci un commento sul file che stai per registrare");
    EXPECT_EQ(dialogs_.shown()[2].title, "4");
    EXPECT_EQ(dialogs_.questions()[1], "Vuoi registrare anche in formato WAV ?");
    EXPECT_EQ(shown_.starting, 1);
    EXPECT_EQ(shown_.lamp, std::vector<bool>{true});
    EXPECT_EQ(shown_.startTime, "14:30:15");
    EXPECT_EQ(current_.title(), "prova_25-12-2006@0.txt");
    EXPECT_TRUE(run_.live());
    EXPECT_TRUE(run_.recording());
    EXPECT_FALSE(run_.stopRequested());
    std::vector<std::string> calls = device_.calls();
    calls.resize(4);
    EXPECT_EQ(calls, (std::vector<std::string>{"SetGain 1 5", "SetGain 2 5", "SetGain 3 5",
                                               "SetGain 4 5"}));

    ASSERT_TRUE(runTicks(1300));
    EXPECT_EQ(shown_.lastRecord, 3);
    ASSERT_TRUE(stopAndWait());

    const std::string recording = path("prova_25-12-2006@0.txt");
    const std::string bytes = ReadAll(recording);
    ASSERT_EQ(bytes.size(), 3u * 4104);
    EXPECT_EQ(bytes.substr(0, 20), "piantina di basilico");
    EXPECT_EQ(bytes.substr(513, 28), "25/12/2006 14:30:15:100:0:20");
    for (int record = 2; record <= 3; ++record) {
        size_t base = static_cast<size_t>(record - 1) * 4104;
        for (int j = 1; j <= 512; ++j) {
            int n = (record - 2) * 512 + j;
            ASSERT_EQ(static_cast<uint8_t>(bytes[base + 513 + j - 1]),
                      NormaliseSample(Sample(n, 1)));
            ASSERT_EQ(static_cast<uint8_t>(bytes[base + j - 1]), NormaliseSample(Sample(n, 2)));
            ASSERT_EQ(static_cast<uint8_t>(bytes[base + 1026 + j - 1]),
                      NormaliseSample(Sample(n, 3)));
            ASSERT_EQ(static_cast<uint8_t>(bytes[base + 1539 + j - 1]),
                      NormaliseSample(Sample(n, 4)));
        }
        EXPECT_EQ(bytes.substr(base + 2565, 20), "025/12/2006-14:30:15");
    }
    const char* suffixes[] = {"_Increspatura_ch1.wav", "_Marea_ch2.wav", "_Increspatura_ch3.wav",
                              "_Marea_ch4.wav"};
    for (int channel = 1; channel <= 4; ++channel) {
        std::string wav = ReadAll(path("prova_25-12-2006@0") + suffixes[channel - 1]);
        ASSERT_EQ(wav.size(), 44u + 1024);
        EXPECT_EQ(Le32(wav, 4), 1060u);
        EXPECT_EQ(Le32(wav, 40), 1024u);
        for (int n = 1; n <= 1024; ++n) {
            ASSERT_EQ(static_cast<uint8_t>(wav[43 + static_cast<size_t>(n)]),
                      NormaliseSample(Sample(n, channel)));
        }
    }
    ASSERT_GE(shown_.lamp.size(), 2u);
    EXPECT_TRUE(shown_.lamp[0]);
    EXPECT_EQ(std::count(shown_.lamp.begin() + 1, shown_.lamp.end(), true), 0);
    EXPECT_EQ(ledCalls(), (std::vector<std::string>{"LEDon", "LEDoff"}));
    EXPECT_EQ(shown_.stopped, 1);
    EXPECT_FALSE(run_.recording());
    EXPECT_TRUE(run_.idle());

    // The band graph is handed the last block written.
    std::vector<uint8_t> last;
    for (int j = 1; j <= 512; ++j)
        last.push_back(NormaliseSample(Sample(512 + j, 1)));
    EXPECT_EQ(shown_.lastBlock, last);
}

TEST_F(LiveControllerTest, ANewNameChosenTwiceOnOneDayKeepsBothRecordings) {
    clock_.setLocal({2006, 12, 25, 9, 0, 0});
    auto record = [&](const std::string& chosen, const QString& comment, int frames) {
        queueFrames(frames);
        answerRecording(path(chosen), comment, true);
        live_.start();
        EXPECT_TRUE(runTicks(frames));
        EXPECT_TRUE(stopAndWait());
        return current_.title();
    };
    EXPECT_EQ(record("prova.txt", "primo", 600), "prova_25-12-2006@0.txt");
    EXPECT_EQ(record("prova.txt", "secondo", 1100), "prova_25-12-2006@1.txt");
    const std::string first = ReadAll(path("prova_25-12-2006@0.txt"));
    const std::string second = ReadAll(path("prova_25-12-2006@1.txt"));
    ASSERT_EQ(first.size(), 2u * 4104);
    ASSERT_EQ(second.size(), 3u * 4104);
    EXPECT_EQ(first.substr(0, 6), "primo ");
    EXPECT_EQ(second.substr(0, 8), "secondo ");
    EXPECT_EQ(ReadAll(path("prova_25-12-2006@0_Marea_ch2.wav")).size(), 44u + 512);
    EXPECT_EQ(ReadAll(path("prova_25-12-2006@1_Marea_ch2.wav")).size(), 44u + 1024);

    // A file the user chose, and the save dialog had confirmed, is replaced.
    EXPECT_EQ(record("prova_25-12-2006@0.txt", "terzo", 600), "prova_25-12-2006@0.txt");
    EXPECT_EQ(ReadAll(path("prova_25-12-2006@0.txt")).substr(0, 6), "terzo ");
    EXPECT_EQ(ReadAll(path("prova_25-12-2006@1.txt")), second);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(recordings()),
                            std::filesystem::directory_iterator()),
              10)
        << "two recordings with four WAV files each, nothing else";
}

// The mark flag of a click: with nothing recorded it waits for the first
// record of the next recording; set during a recording that stops before
// its next record is written, it waits for the next recording too; a record
// written takes it, and the start values drop it.
TEST_F(LiveControllerTest, AMarkFlagGoesToTheNextRecordWrittenWhateverRecordingThatIs) {
    auto stamps = [&](const std::string& title) {
        const std::string bytes = ReadAll(path(title));
        std::string flags;
        for (size_t base = 4104; base + 4104 <= bytes.size(); base += 4104)
            flags += bytes[base + 2565];
        return flags;
    };
    live_.flagNextBlock();  // a click while nothing runs
    queueFrames(1100);
    answerRecording(path("primo.txt"), "", false);
    live_.start();
    ASSERT_TRUE(runTicks(1100));
    live_.flagNextBlock();  // the block being filled is never written
    ASSERT_TRUE(stopAndWait());
    EXPECT_EQ(stamps("primo_25-12-2006@0.txt"), "10");

    queueFrames(1100);
    answerRecording(path("secondo.txt"), "", false);
    live_.start();
    ASSERT_TRUE(runTicks(1100));
    ASSERT_TRUE(stopAndWait());
    EXPECT_EQ(stamps("secondo_25-12-2006@0.txt"), "10");

    live_.flagNextBlock();
    live_.clearBlockFlag();
    queueFrames(600);
    answerRecording(path("terzo.txt"), "", false);
    live_.start();
    ASSERT_TRUE(runTicks(600));
    ASSERT_TRUE(stopAndWait());
    EXPECT_EQ(stamps("terzo_25-12-2006@0.txt"), "0");
}

TEST_F(LiveControllerTest, ACancelledSaveDialogStartsNoSession) {
    dialogs_.answerYes();
    dialogs_.answerCancel();
    live_.start();
    EXPECT_FALSE(live_.sessionRunning());
    EXPECT_TRUE(run_.idle());
    EXPECT_EQ(shown_.stopped, 1);
    EXPECT_TRUE(current_.empty());
    EXPECT_TRUE(std::filesystem::is_empty(recordings()));
    EXPECT_TRUE(ledCalls().empty());
}

TEST_F(LiveControllerTest, ATitleOfFortyFiveCharactersIsRefused) {
    std::string title(41, 'a');
    dialogs_.answerYes();
    dialogs_.answerFile(QString::fromStdString(path(title + ".txt")));
    live_.start();
    EXPECT_FALSE(live_.sessionRunning());
    ASSERT_EQ(dialogs_.messages().size(), 1);
    EXPECT_EQ(dialogs_.messages()[0], QString::fromUtf8(kFileTitleTooLongMessage.data()));
    EXPECT_TRUE(std::filesystem::is_empty(recordings()));
    EXPECT_EQ(shown_.stopped, 1);
}

TEST_F(LiveControllerTest, ASessionNeverRecordedWritesNothing) {
    queueFrames(1100);
    dialogs_.answerNo();
    live_.start();
    ASSERT_TRUE(runTicks(1100));
    ASSERT_TRUE(stopAndWait());
    EXPECT_EQ(shown_.lastRecord, 0);
    EXPECT_EQ(std::count(shown_.lamp.begin(), shown_.lamp.end(), true), 0);
    EXPECT_TRUE(std::filesystem::is_empty(recordings()));
}

TEST_F(LiveControllerTest, EndingTheProgramDuringARecordingCompletesItsFiles) {
    queueFrames(700);
    answerRecording(path("fine.txt"), "", true);
    live_.start();
    ASSERT_TRUE(runTicks(700));
    live_.endForExit();
    EXPECT_FALSE(live_.sessionRunning());
    std::string recording = DatedRecordingPath(path("fine.txt"), clock_.localNow()).value();
    EXPECT_EQ(ReadAll(recording).size(), 2u * 4104);
    std::string wav = ReadAll(recording.substr(0, recording.size() - 4) + "_Marea_ch2.wav");
    ASSERT_EQ(wav.size(), 44u + 512);
    EXPECT_EQ(Le32(wav, 40), 512u);
    EXPECT_EQ(ledCalls(), (std::vector<std::string>{"LEDon", "LEDoff"}));
}

TEST_F(LiveControllerTest, ARecordingFileRemovedDuringTheSessionStopsItWithAMessage) {
    queueFrames(1100);
    answerRecording(path("via.txt"), "", false);
    live_.start();
    ASSERT_TRUE(runTicks(600));
    std::filesystem::remove(current_.path());
    timer_.advanceMs(500 * 10);
    ASSERT_TRUE(PumpUntil([&] { return !live_.sessionRunning(); }));
    ASSERT_EQ(dialogs_.messages().size(), 1);
    EXPECT_TRUE(dialogs_.messages()[0].contains("via_25-12-2006@0.txt"));
    EXPECT_EQ(shown_.stopped, 1);
    EXPECT_EQ(shown_.lamp.back(), false);
    EXPECT_EQ(ledCalls(), (std::vector<std::string>{"LEDon", "LEDoff"}));
}

TEST_F(LiveControllerTest, PauseHoldsTheTracesAndTheElapsedTimeCounts) {
    queueFrames(400);
    dialogs_.answerNo();
    QString elapsed;
    QObject::connect(&elapsed_, &ElapsedClock::elapsedShown,
                     [&](const QString& text) { elapsed = text; });
    live_.start();
    ASSERT_TRUE(runTicks(100));
    run_.setPaused(true);
    timer_.advanceMs(1000);
    clock_.advanceMs(3'725'000);
    elapsed_.showNow();
    EXPECT_EQ(elapsed, "01:02:05");
    EXPECT_EQ(live_.session()->passes(), 100);
    run_.setPaused(false);
    ASSERT_TRUE(PumpUntil([&] { return live_.session()->passes() == 200; }));
}

TEST_F(LiveControllerTest, TheSecondsPerScreenReachARunningSession) {
    queueFrames(10);
    dialogs_.answerNo();
    live_.start();
    ASSERT_TRUE(runTicks(2));
    EXPECT_EQ(pager_.cursor().xStep, 6);
    live_.setSecondsPerScreen(0.4);
    ASSERT_TRUE(runTicks(1));
    EXPECT_EQ(pager_.cursor().xStep, 300);
}

// The header's start time is the moment recording begins, once the comment
// has been typed; the dated name keeps the day the name was chosen. A name
// typed without an extension gets ".txt".
TEST_F(LiveControllerTest, TheStartTimeIsReadAfterTheCommentAndANameGetsItsExtension) {
    clock_.setLocal({2006, 12, 31, 23, 58, 0});
    dialogs_.setOnShown([this](const ScriptedDialogs::Shown& shown) {
        if (shown.kind == ScriptedDialogs::Shown::Kind::Input)
            clock_.setLocal({2007, 1, 1, 0, 1, 30});  // three minutes of typing
    });
    queueFrames(10);
    answerRecording(path("prova"), "lungo commento", false);
    live_.start();
    ASSERT_TRUE(live_.sessionRunning());
    std::string recording = path("prova_31-12-2006@0.txt");
    ASSERT_TRUE(std::filesystem::exists(recording));
    EXPECT_EQ(ReadAll(recording).substr(513, 19), "01/01/2007 00:01:30");
    ASSERT_TRUE(stopAndWait());
}

TEST_F(LiveControllerTest, ARecorderThatCannotDeliverStartsNoRecording) {
    device_.failFromNowOn(ReadOutcome{ReadStatus::NotServed, DeviceProblem::SourceFileMissing});
    dialogs_.answerYes();  // record: the file dialog never comes
    live_.start();
    EXPECT_FALSE(live_.sessionRunning());
    ASSERT_EQ(dialogs_.messages().size(), 1);
    EXPECT_TRUE(dialogs_.messages()[0].contains("non si apre"));
    EXPECT_EQ(dialogs_.shown().size(), 2u);  // the question and the message
    EXPECT_EQ(shown_.starting, 0);
    EXPECT_EQ(shown_.stopped, 1);
    EXPECT_TRUE(std::filesystem::is_empty(recordings()));
    EXPECT_TRUE(ledCalls().empty());
}

// The recorder falls silent during a recording: a notice that does not block
// (no message box), shown while it is silent and updated when it answers.
TEST_F(LiveControllerTest, ASilentRecorderIsANoticeNotABox) {
    queueFrames(100);
    device_.queueOutcome(ReadOutcome{ReadStatus::Late}, 3);
    queueFrames(0);
    for (int n = 1; n <= 600; ++n)
        device_.queueChannels(n % 200 + 30, 1, 2, 3);
    device_.setOnRead([this](const ReadOutcome& next) {
        if (next.status == ReadStatus::Late) {
            timer_.advanceMs(500);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    QStringList notices;
    QObject::connect(&live_, &LiveController::recorderNotice,
                     [&](const QString& text) { notices << text; });
    answerRecording(path("silenzio.txt"), "", false);
    live_.start();
    ASSERT_TRUE(runTicks(100));
    timer_.advanceMs(10);
    ASSERT_TRUE(PumpUntil([&] { return live_.session()->passes() >= 101; }));
    ASSERT_TRUE(runTicks(500));
    ASSERT_TRUE(stopAndWait());
    EXPECT_TRUE(dialogs_.messages().isEmpty()) << dialogs_.messages().join("|").toStdString();
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_TRUE(notices.contains(
        QString::fromUtf8("Il registratore non risponde da 1 s: in attesa dei suoi campioni…")))
        << notices.join("|").toStdString();
    EXPECT_TRUE(notices.back().startsWith(QString::fromUtf8(
                    "Il registratore è rimasto in silenzio per 1,5 s: mancano 150 campioni")) ||
                notices.back().startsWith(QString::fromUtf8(
                    "Il registratore è rimasto in silenzio per 1.5 s: mancano 150 campioni")))
        << notices.back().toStdString();
    // The recording holds the 601 delivered samples only: one whole block.
    EXPECT_EQ(std::filesystem::file_size(path("silenzio_25-12-2006@0.txt")), 2u * 4104);
}

// A server that dies ends the recording as a failed write does: complete
// blocks kept, one message, and the next Start starts a new server.
TEST_F(LiveControllerTest, ADeadServerEndsTheRecordingAndTheNextStartStartsANewOne) {
    queueFrames(700);
    answerRecording(path("morto.txt"), "", true);
    live_.start();
    ASSERT_TRUE(runTicks(700));
    device_.failFromNowOn(ReadOutcome{ReadStatus::ServerGone, DeviceProblem::ServerGone});
    timer_.advanceMs(10);
    ASSERT_TRUE(PumpUntil([&] { return !live_.sessionRunning(); }));
    ASSERT_EQ(dialogs_.messages().size(), 1);
    EXPECT_TRUE(dialogs_.messages()[0].contains("VX310E"));
    std::string recording = path("morto_25-12-2006@0.txt");
    EXPECT_EQ(std::filesystem::file_size(recording), 2u * 4104);
    std::string wav = ReadAll(path("morto_25-12-2006@0_Marea_ch2.wav"));
    EXPECT_EQ(Le32(wav, 40), 512u);
    EXPECT_EQ(ledCalls(), (std::vector<std::string>{"LEDon", "LEDoff"}));

    device_.setOnStart([](FakeDeviceLink& device) {
        device.serveAgain();
        device.queueChannels(5, 5, 5, 5);
    });
    dialogs_.answerNo();
    live_.start();
    EXPECT_TRUE(live_.sessionRunning());
    auto calls = device_.calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "StartDevice"), 1);
}

}  // namespace
}  // namespace virelo
