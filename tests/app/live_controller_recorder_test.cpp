// The live controller when the recorder or the files let it down: a
// recorder that cannot deliver, falls silent or dies; a recording file
// removed; the program ending during a recording.

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <thread>

#include "recording/recording_path.h"
#include "recording/recording_record.h"
#include "tests/app/live_controller_fixture.h"

namespace virelo {
namespace {

using testing::FakeDeviceLink;
using testing::Le32;
using testing::LiveControllerTest;
using testing::PumpUntil;
using testing::ReadText;
using testing::Sample;

TEST_F(LiveControllerTest, EndingTheProgramDuringARecordingCompletesItsFiles) {
    queueFrames(700);
    answerRecording(path("fine.txt"), "", true);
    live_.start();
    ASSERT_TRUE(runTicks(700));
    live_.endForExit();
    EXPECT_FALSE(live_.sessionRunning());
    std::string recording = DatedRecordingPath(path("fine.txt"), clock_.localNow()).value();
    EXPECT_EQ(ReadText(recording).size(), 2u * 4104);
    std::string wav = ReadText(recording.substr(0, recording.size() - 4) + "_Marea_ch2.wav");
    ASSERT_EQ(wav.size(), 44u + 700);  // the whole block and the 188 after it
    EXPECT_EQ(Le32(wav, 40), 700u);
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
    auto told = [&](const char* start) {
        return std::any_of(notices.begin(), notices.end(), [&](const QString& notice) {
            return notice.startsWith(QString::fromUtf8(start));
        });
    };
    EXPECT_TRUE(told("Il registratore è rimasto in silenzio per 1,5 s: mancano 150 campioni") ||
                told("Il registratore è rimasto in silenzio per 1.5 s: mancano 150 campioni"))
        << notices.join("|").toStdString();
    EXPECT_TRUE(told("Gli ultimi 89 campioni non completano un record"))
        << notices.join("|").toStdString();
    // The recording holds the 601 delivered samples only: one whole block,
    // and the 89 after it in its tail.
    EXPECT_EQ(std::filesystem::file_size(path("silenzio_25-12-2006@0.txt")), 2u * 4104);
    EXPECT_EQ(std::filesystem::file_size(path("silenzio_25-12-2006@0.txt.coda")), 4104u);
    // The gap is kept with the recording: before its 101st sample, 150
    // ticks long, from tick 101 (1 s after the first) to tick 250.
    auto gaps = annotations_.listGaps("silenzio_25-12-2006@0.txt");
    ASSERT_TRUE(gaps.ok()) << gaps.status().message();
    EXPECT_EQ(
        gaps.value(),
        (std::vector<GapRow>{{2, 101, 150, "2006-12-25T14:30:16.000", "2006-12-25T14:30:17.490"}}));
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
    EXPECT_TRUE(dialogs_.messages()[0].endsWith("Premere Start per ripartire."));
    std::string recording = path("morto_25-12-2006@0.txt");
    EXPECT_EQ(std::filesystem::file_size(recording), 2u * 4104);
    std::string wav = ReadText(path("morto_25-12-2006@0_Marea_ch2.wav"));
    EXPECT_EQ(Le32(wav, 40), 700u);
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

// A display paused during a recording (the Pause button, the comment
// question) holds neither the recorder nor its stamps: the records are
// written on time, each stamped with its last sample's time, and the display
// catches up with every step when the pause ends.
TEST_F(LiveControllerTest, APausedDisplayHoldsNeitherTheRecordingNorItsStamps) {
    queueFrames(1600);
    answerRecording(path("pausa.txt"), "", false);
    live_.start();
    ASSERT_TRUE(runTicks(100));
    run_.setPaused(true);
    ASSERT_TRUE(runTicks(1400));
    EXPECT_EQ(shown_.lastRecord, 3);
    EXPECT_EQ(sink_.steps, 100);
    run_.setPaused(false);
    ASSERT_TRUE(PumpUntil([&] { return sink_.steps == 1500; }));
    ASSERT_TRUE(stopAndWait());
    const std::string bytes = ReadText(path("pausa_25-12-2006@0.txt"));
    ASSERT_EQ(bytes.size(), 3u * 4104);
    EXPECT_EQ(bytes.substr(4104 + 2565, 20), "025/12/2006-14:30:20");
    EXPECT_EQ(bytes.substr(2 * 4104 + 2565, 20), "025/12/2006-14:30:25");
    for (int n = 1; n <= 1024; ++n) {
        size_t base = static_cast<size_t>(1 + (n - 1) / 512) * 4104;
        ASSERT_EQ(static_cast<uint8_t>(bytes[base + 513 + static_cast<size_t>((n - 1) % 512)]),
                  NormaliseSample(Sample(n, 1)));
    }
    EXPECT_EQ(ReadText(path("pausa_25-12-2006@0.txt.coda")).substr(3078, 21),
              "campioni 476 record 4");
    EXPECT_EQ(live_.session()->framesLost(), 0u);
}

}  // namespace
}  // namespace virelo
