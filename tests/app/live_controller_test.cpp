// Whole live sessions through the live controller: Start, the recorder's
// dialogs, frames from a fake device paced by a clock the test moves, Stop.

#include <gtest/gtest.h>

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
    const std::string bytes = ReadText(recording);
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
    }
    // Each stamp is the time of the record's last sample: 5.11 s and
    // 10.23 s after the first.
    EXPECT_EQ(bytes.substr(4104 + 2565, 20), "025/12/2006-14:30:20");
    EXPECT_EQ(bytes.substr(2 * 4104 + 2565, 20), "025/12/2006-14:30:25");
    // The 276 samples after the last whole block are kept beside it.
    const std::string tail = ReadText(recording + ".coda");
    ASSERT_EQ(tail.size(), 4104u);
    EXPECT_EQ(tail.substr(3078, 21), "campioni 276 record 4");
    EXPECT_EQ(tail.substr(2565, 20), "025/12/2006-14:30:27");  // 12.99 s
    for (int j = 1; j <= 276; ++j)
        ASSERT_EQ(static_cast<uint8_t>(tail[513 + j - 1]), NormaliseSample(Sample(1024 + j, 1)));
    const char* suffixes[] = {"_Increspatura_ch1.wav", "_Marea_ch2.wav", "_Increspatura_ch3.wav",
                              "_Marea_ch4.wav"};
    for (int channel = 1; channel <= 4; ++channel) {
        std::string wav = ReadText(path("prova_25-12-2006@0") + suffixes[channel - 1]);
        // Every sample recorded, the tail's too.
        ASSERT_EQ(wav.size(), 44u + 1300);
        EXPECT_EQ(Le32(wav, 4), 1336u);
        EXPECT_EQ(Le32(wav, 40), 1300u);
        for (int n = 1; n <= 1300; ++n) {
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
    const std::string first = ReadText(path("prova_25-12-2006@0.txt"));
    const std::string second = ReadText(path("prova_25-12-2006@1.txt"));
    ASSERT_EQ(first.size(), 2u * 4104);
    ASSERT_EQ(second.size(), 3u * 4104);
    EXPECT_EQ(first.substr(0, 6), "primo ");
    EXPECT_EQ(second.substr(0, 8), "secondo ");
    EXPECT_EQ(ReadText(path("prova_25-12-2006@0_Marea_ch2.wav")).size(), 44u + 600);
    EXPECT_EQ(ReadText(path("prova_25-12-2006@1_Marea_ch2.wav")).size(), 44u + 1100);

    // A file the user chose, and the save dialog had confirmed, is replaced.
    EXPECT_EQ(record("prova_25-12-2006@0.txt", "terzo", 600), "prova_25-12-2006@0.txt");
    EXPECT_EQ(ReadText(path("prova_25-12-2006@0.txt")).substr(0, 6), "terzo ");
    EXPECT_EQ(ReadText(path("prova_25-12-2006@1.txt")), second);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(recordings()),
                            std::filesystem::directory_iterator()),
              12)
        << "two recordings with four WAV files and a tail each, nothing else";
}

// The mark flag of a click: with nothing recorded it waits for the first
// record of the next recording; set during a recording that stops before
// its next record is written, it waits for the next recording too; a record
// written takes it, and the start values drop it.
TEST_F(LiveControllerTest, AMarkFlagGoesToTheNextRecordWrittenWhateverRecordingThatIs) {
    auto stamps = [&](const std::string& title) {
        const std::string bytes = ReadText(path(title));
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
    live_.flagNextBlock();  // the block being filled goes to the tail
    ASSERT_TRUE(stopAndWait());
    EXPECT_EQ(stamps("primo_25-12-2006@0.txt"), "10");
    EXPECT_EQ(ReadText(path("primo_25-12-2006@0.txt.coda"))[2565], '1');

    live_.flagNextBlock();  // stopped before any sample was recorded
    queueFrames(1);
    answerRecording(path("vuoto.txt"), "", false);
    live_.start();
    ASSERT_TRUE(stopAndWait());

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

// The question, the check and the message speak of one limit: 45 characters.
TEST_F(LiveControllerTest, ATitleOfFortySixCharactersIsRefused) {
    std::string title(42, 'a');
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
    EXPECT_EQ(ReadText(recording).substr(513, 19), "01/01/2007 00:01:30");
    ASSERT_TRUE(stopAndWait());
}

}  // namespace
}  // namespace virelo
