// Whole live sessions through the main window: Start, the recorder's
// dialogs, frames from a fake device paced by a clock the test moves, Stop.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "analysis/block_fourier.h"
#include "app/main_window.h"
#include "tests/support/scripted_dialogs.h"
#include "recording/recording_path.h"
#include "recording/recording_record.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_device_link.h"

namespace virelo {
namespace {

using testing::FakeClock;
using testing::FakeDeviceLink;
using testing::FakeTickTimer;
using testing::PumpUntil;

// A file that cannot be opened comes back as an empty string, so a missing file shows up in a test
// as a wrong size. Binary mode keeps the bytes as stored, which the offsets below depend on.
std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Reads four bytes, lowest first; offset + 3 must lie inside the string. Each char passes through
// uint8_t because a signed char of 0x80 or more would spread its sign over the upper bits. The
// bytes 24 04 00 00 (hex) give 36 + 4 * 256 = 1060.
uint32_t Le32(const std::string& bytes, size_t offset) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + 3])) << 24;
}

// The value of channel c (1..4) in frame n (1-based): every byte value,
// the replaced ones included, turns up.
int Sample(int n, int c) {
    // Steps of 7 share no factor with 256, so any 256 frames in a row go through all byte values.
    // The 31 per channel sets the four values of one frame apart, so swapped channels are caught:
    // frame 1 gives 38, 69, 100 and 131.
    return (n * 7 + c * 31) % 256;
}

class LiveSessionFlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MainWindow::Options options;
        options.programFolder = folder_.path().toStdString();
        std::filesystem::create_directories(recordings());
        options.dialogs = &dialogs_;
        options.clock = &clock_;
        options.tickTimer = &timer_;
        // The window's side owns the fake; device_ only looks at it, to queue frames and read the
        // calls. It is null until this loader has run, so queueFrames needs a started window.
        options.loadDevice = [this](QString*) -> std::unique_ptr<DeviceLink> {
            auto device = std::make_unique<FakeDeviceLink>();
            device_ = device.get();
            return device;
        };
        window_ = std::make_unique<MainWindow>(std::move(options));
        ASSERT_TRUE(window_->startUp());
        // Drops whatever start-up asked or showed, so that the indices in the tests count from
        // Start. Assigning in place keeps the address the window was given.
        dialogs_ = ScriptedDialogs{};
    }
    void TearDown() override {
        // A failed ASSERT leaves a test early, possibly with its session running; the session is
        // null if none was made.
        if (window_->session() && window_->session()->running())
            window_->Stop();
    }

    // Recordings go to a folder of their own, apart from the program's.
    std::string recordings() const { return folder_.path().toStdString() + "/rec"; }
    std::string path(const std::string& name) const { return recordings() + "/" + name; }
    // Queues the priming frame that Start reads before its loop, then
    // frames 1..count.
    void queueFrames(int count) {
        device_->queueChannels(128, 128, 128, 128);
        for (int n = 1; n <= count; ++n) {
            device_->queueChannels(Sample(n, 1), Sample(n, 2), Sample(n, 3), Sample(n, 4));
        }
    }
    // The target is taken before the timer moves, so passes made earlier do not count. Moving the
    // timer only makes the ticks due; the session works them off while events are pumped. A
    // session must exist, and enough frames must be queued.
    bool runTicks(int count) {
        LiveSession* session = window_->session();
        int64_t target = session->passes() + count;
        timer_.advanceMs(int64_t{count} * session->tickPeriodMs());
        return PumpUntil([&] { return session->passes() >= target; });
    }
    // The answers go in the order Start asks: record or not, the file, the comment, WAV or not.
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
        for (const auto& call : device_->calls()) {
            // Matches at the start of the call only, leaving out the gain calls and StopDevice.
            if (call.rfind("LED", 0) == 0)
                leds.push_back(call);
        }
        return leds;
    }

    QTemporaryDir folder_;
    ScriptedDialogs dialogs_;
    FakeClock clock_;
    FakeTickTimer timer_;
    FakeDeviceLink* device_ = nullptr;
    // Declared last, so destroyed first: the window holds pointers to the dialogs, clock and timer
    // above, and its files lie in folder_.
    std::unique_ptr<MainWindow> window_;
};

TEST_F(LiveSessionFlowTest, ARecordingOfThirteenHundredFramesWithItsWavFiles) {
    clock_.setLocal({2006, 12, 25, 14, 30, 15});
    queueFrames(1300);
    answerRecording(path("prova.txt"), "piantina di basilico", true);
    Form1Controls& c = window_->controls();
    c.cmd_point->click();
    ASSERT_TRUE(window_->session() && window_->session()->running());
    EXPECT_EQ(dialogs_.questions()[0],
              QString::fromUtf8("Vuoi attivare la registrazione? (lunghezza max nome file è di "
                                "45 caratteri) "));
    EXPECT_EQ(dialogs_.shown()[2].text, "Inserisci un commento sul file che stai per registrare");
    EXPECT_EQ(dialogs_.shown()[2].title, "4");
    EXPECT_EQ(dialogs_.questions()[1], "Vuoi registrare anche in formato WAV ?");
    EXPECT_EQ(c.cmdStop->text(), "REC on");
    EXPECT_FALSE(c.cmd_point->isEnabled());
    EXPECT_FALSE(c.cmd_leggiFile->isEnabled());
    EXPECT_FALSE(c.HScroll1->isEnabled());
    EXPECT_EQ(c.txt_velocita->text(), "20");
    EXPECT_EQ(c.lbinizio->text(), "14:30:15");
    EXPECT_TRUE(window_->windowTitle().endsWith(" [prova_25-12-2006@0.txt]"));

    ASSERT_TRUE(runTicks(1300));
    // Record 1 is the header; frames 1 to 1024 fill records 2 and 3 with 512 each. The remaining
    // 276 frames do not fill a block, so the number stays at 3.
    EXPECT_EQ(c.tx_recordN->text(), "3");
    c.cmd_ferma->click();
    // The click only asks for the stop; the session ends while events are pumped, and the files
    // are read after that.
    ASSERT_TRUE(PumpUntil([&] { return !window_->session()->running(); }));

    const std::string recording = path("prova_25-12-2006@0.txt");
    const std::string bytes = ReadAll(recording);
    ASSERT_EQ(bytes.size(), 3u * 4104);
    EXPECT_EQ(bytes.substr(0, 20), "piantina di basilico");
    EXPECT_EQ(bytes.substr(513, 28), "25/12/2006 14:30:15:100:0:20");
    for (int record = 2; record <= 3; ++record) {
        size_t base = static_cast<size_t>(record - 1) * 4104;
        for (int j = 1; j <= 512; ++j) {
            // Record 2 holds frames 1 to 512 and record 3 frames 513 to 1024: record 3 with j = 1
            // gives 512 + 1 = 513.
            int n = (record - 2) * 512 + j;
            // The channels lie 513 bytes apart, with channel 2 first, then 1, 3 and 4. Frame 513
            // of channel 1 is therefore at 8208 + 513 = 8721.
            ASSERT_EQ(static_cast<uint8_t>(bytes[base + 513 + j - 1]),
                      NormaliseSample(Sample(n, 1)));
            ASSERT_EQ(static_cast<uint8_t>(bytes[base + j - 1]), NormaliseSample(Sample(n, 2)));
            ASSERT_EQ(static_cast<uint8_t>(bytes[base + 1026 + j - 1]),
                      NormaliseSample(Sample(n, 3)));
            ASSERT_EQ(static_cast<uint8_t>(bytes[base + 1539 + j - 1]),
                      NormaliseSample(Sample(n, 4)));
        }
        // runTicks moves timer_ and leaves clock_ where it was set, so both records are expected
        // to carry the start time.
        EXPECT_EQ(bytes.substr(base + 2565, 20), "025/12/2006-14:30:15");
    }
    const char* suffixes[] = {"_Increspatura_ch1.wav", "_Marea_ch2.wav", "_Increspatura_ch3.wav",
                              "_Marea_ch4.wav"};
    for (int channel = 1; channel <= 4; ++channel) {
        std::string wav = ReadAll(path("prova_25-12-2006@0") + suffixes[channel - 1]);
        ASSERT_EQ(wav.size(), 44u + 1024);
        // The size field at byte 4 leaves out the first 8 bytes of the file: 44 + 1024 - 8 = 1060.
        // The one at byte 40 counts the samples alone.
        EXPECT_EQ(Le32(wav, 4), 1060u);
        EXPECT_EQ(Le32(wav, 40), 1024u);
        for (int n = 1; n <= 1024; ++n) {
            // n counts from 1, so the first sample is at byte 44, right behind the header.
            ASSERT_EQ(static_cast<uint8_t>(wav[43 + static_cast<size_t>(n)]),
                      NormaliseSample(Sample(n, channel)));
        }
    }
    EXPECT_EQ(c.cmdStop->text(), "REC off");
    EXPECT_TRUE(c.cmdStop->styleSheet().contains("rgb(255,255,0)"));
    EXPECT_EQ(ledCalls(), (std::vector<std::string>{"LEDon", "LEDoff"}));
    EXPECT_TRUE(c.cmd_point->isEnabled());
    EXPECT_TRUE(c.cmd_leggiFile->isEnabled());
    EXPECT_FALSE(window_->state().recording);
    EXPECT_FALSE(window_->state().recordWav);

    // The band graph shows the spectrum of the last block written.
    AnalysisBlock last;
    // Record 3 of channel 1, frames 513 to 1024, moved to indices 0 to 511.
    for (int j = 1; j <= 512; ++j)
        last.samples[static_cast<size_t>(j - 1)] = NormaliseSample(Sample(512 + j, 1));
    BandSpectrum expected;
    ComputeBlockSpectrum(last, expected);
    EXPECT_EQ(window_->spectrum().units, expected.units);
}

TEST_F(LiveSessionFlowTest, ACancelledSaveDialogStartsNoSession) {
    dialogs_.answerYes();
    dialogs_.answerCancel();
    window_->controls().cmd_point->click();
    // The session may be null here, as Start gave up before a recording was chosen; hence the test
    // of the pointer first.
    EXPECT_FALSE(window_->session() && window_->session()->running());
    EXPECT_TRUE(window_->state().stopRequested);
    EXPECT_TRUE(window_->controls().cmd_point->isEnabled());
    EXPECT_TRUE(window_->state().recordingPath.empty());
    EXPECT_TRUE(std::filesystem::is_empty(recordings()));
    EXPECT_TRUE(ledCalls().empty());
}

TEST_F(LiveSessionFlowTest, ATitleOfFortyFiveCharactersIsRefused) {
    // The extension counts towards the length: 41 letters and ".txt" make 45 characters.
    std::string title(41, 'a');
    dialogs_.answerYes();
    dialogs_.answerFile(QString::fromStdString(path(title + ".txt")));
    window_->controls().cmd_point->click();
    EXPECT_FALSE(window_->session() && window_->session()->running());
    ASSERT_EQ(dialogs_.messages().size(), 1);
    EXPECT_EQ(dialogs_.messages()[0], QString::fromUtf8(kFileTitleTooLongMessage.data()));
    EXPECT_TRUE(std::filesystem::is_empty(recordings()));
    EXPECT_TRUE(window_->controls().cmd_point->isEnabled());
}

TEST_F(LiveSessionFlowTest, ASessionNeverRecordedLeavesTheRecordNumberAtZero) {
    // Enough frames for two whole blocks, so the zero below comes from not recording and not from
    // too few samples.
    queueFrames(1100);
    dialogs_.answerNo();
    window_->controls().cmd_point->click();
    ASSERT_TRUE(runTicks(1100));
    window_->controls().cmd_ferma->click();
    ASSERT_TRUE(PumpUntil([&] { return !window_->session()->running(); }));
    EXPECT_EQ(window_->controls().tx_recordN->text(), "0");
    EXPECT_TRUE(std::filesystem::is_empty(recordings()));
}

TEST_F(LiveSessionFlowTest, EndingTheProgramDuringARecordingCompletesItsFiles) {
    queueFrames(700);
    answerRecording(path("fine.txt"), "", true);
    // A window not yet shown is invisible anyway; without this the check after iFine would prove
    // nothing.
    window_->show();
    window_->controls().cmd_point->click();
    ASSERT_TRUE(runTicks(700));
    window_->controls().iFine->trigger();
    // No events are pumped after the trigger, so the files must be complete and the device stopped
    // by the time it returns.
    EXPECT_FALSE(window_->isVisible());
    std::string recording = DatedRecordingPath(path("fine.txt"), clock_.localNow());
    // The header and one block of 512; the other 188 of the 700 frames fill no record.
    EXPECT_EQ(ReadAll(recording).size(), 2u * 4104);
    // Cutting four characters takes off ".txt", which leaves the stem the WAV names are built on.
    std::string wav = ReadAll(recording.substr(0, recording.size() - 4) + "_Marea_ch2.wav");
    ASSERT_EQ(wav.size(), 44u + 512);
    EXPECT_EQ(Le32(wav, 40), 512u);
    auto calls = device_->calls();
    ASSERT_GE(calls.size(), 2u);
    // The order matters: the LED is switched off while the device still runs, and StopDevice is
    // the last call.
    EXPECT_EQ(calls[calls.size() - 2], "LEDoff");
    EXPECT_EQ(calls.back(), "StopDevice");
}

TEST_F(LiveSessionFlowTest, ARecordingFileRemovedDuringTheSessionStopsItWithAMessage) {
    queueFrames(1100);
    answerRecording(path("via.txt"), "", false);
    window_->controls().cmd_point->click();
    // Past frame 512, so record 2 is already written when the file goes.
    ASSERT_TRUE(runTicks(600));
    std::filesystem::remove(window_->state().recordingPath);
    // Another 500 ticks of 10 ms bring the count to 1100, past frame 1024 where the next block is
    // full. runTicks would not do here: it waits for passes that a stopped session does not make.
    timer_.advanceMs(500 * 10);
    ASSERT_TRUE(PumpUntil([&] { return !window_->session()->running(); }));
    ASSERT_EQ(dialogs_.messages().size(), 1);
    EXPECT_TRUE(dialogs_.messages()[0].contains("via_25-12-2006@0.txt"));
    EXPECT_TRUE(window_->controls().cmd_point->isEnabled());
    EXPECT_EQ(window_->controls().cmdStop->text(), "REC off");
    EXPECT_EQ(ledCalls(), (std::vector<std::string>{"LEDon", "LEDoff"}));
}

TEST_F(LiveSessionFlowTest, PauseHoldsTheTracesAndTheElapsedTimeCounts) {
    queueFrames(400);
    dialogs_.answerNo();
    window_->controls().cmd_point->click();
    ASSERT_TRUE(runTicks(100));
    window_->controls().cmd_pausa->click();
    EXPECT_TRUE(window_->state().paused);
    EXPECT_TRUE(window_->controls().cmd_pausa->styleSheet().contains("rgb(255,255,0)"));
    // 100 ticks fall due during the pause; the count must still be 100 below.
    timer_.advanceMs(1000);
    // 3,725 seconds are 1 hour, 2 minutes and 5 seconds. The clock moves apart from the tick
    // timer, so the elapsed time grows although the traces are held.
    clock_.advanceMs(3'725'000);
    window_->showElapsedTime();
    EXPECT_EQ(window_->controls().lb_tempoTrascorso->text(), "01:02:05");
    EXPECT_EQ(window_->session()->passes(), 100);
    window_->controls().cmd_pausa->click();
    // The timer is not moved again: the 100 ticks held back by the pause are made up once it ends,
    // which gives exactly 200.
    ASSERT_TRUE(PumpUntil([&] { return window_->session()->passes() == 200; }));
}

}  // namespace
}  // namespace virelo
