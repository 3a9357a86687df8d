// virelo-cli record: a whole recording with its WAV files, the signals that
// end it, two recordings racing for one name, names it never writes through.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "recording/recording_file.h"
#include "recording/recording_header.h"
#include "recording/recording_tail.h"
#include "tests/cli/record_command_fixture.h"
#include "tests/export/edf_test_reader.h"
#include "tests/support/file_helpers.h"

namespace virelo {
namespace {

namespace fs = std::filesystem;
using testing::Launch;
using testing::RecordCommandTest;

TEST_F(RecordCommandTest, RecordsForTheSecondsAskedWithItsWavFiles) {
    fs::path out = folder_ / "notte.txt";
    // run() waits for the program to end, so the files below are complete when they are read.
    ASSERT_EQ(
        run({out.string(), "--seconds", "3", "--rate", "200", "--comment", "vaso 2", "--wav"}), 0)
        << errors();
    RecordingFile file;
    ASSERT_TRUE(file.openForReading(out.string()).ok());
    EXPECT_EQ(file.countRecords(), 2);  // about 600 frames: one whole block and a tail
    // At 200 a second for 3 seconds, about 600 samples are read: 512 fill the one data record and
    // some 88 go to the tail, which countRecords() does not see. SamplesKept() adds the two.
    const int64_t kept = SamplesKept(out);
    EXPECT_GT(kept, 512);
    RecordingRecord header, data;
    ASSERT_TRUE(file.readRecord(1, header).ok());
    EXPECT_EQ(HeaderComment(header), "vaso 2");
    // The settings carry the rate and the seconds as they were asked for, here 200 and 3.
    EXPECT_NE(HeaderSettings(header).find(":200:3:20"), std::string::npos)
        << HeaderSettings(header);
    ASSERT_TRUE(file.readRecord(2, data).ok());
    EXPECT_EQ(data.bytes[512], '-');
    for (const char* suffix :
         {"_Increspatura_ch1.wav", "_Marea_ch2.wav", "_Increspatura_ch3.wav", "_Marea_ch4.wav"}) {
        fs::path wav = folder_ / (std::string("notte") + suffix);
        ASSERT_TRUE(fs::exists(wav)) << wav;
        // Each channel's WAV has one byte for every sample kept, the tail's included, so a file
        // cut at the last whole block would be too short here.
        EXPECT_EQ(fs::file_size(wav), 44u + static_cast<uint64_t>(kept));
        EXPECT_EQ(DataSize(wav), static_cast<uint64_t>(kept));
    }
    // The closing summary goes to standard error even when the recording succeeds.
    EXPECT_NE(errors().find("record scritti"), std::string::npos);
    // The server's routine lines stay out of a normal recording's output.
    EXPECT_EQ(errors().find("VX310E"), std::string::npos) << errors();
}

TEST_F(RecordCommandTest, EachEndingSignalEndsTheRecordingProperly) {
    // Ctrl-C and kill as well as the terminal going away and Ctrl-\.
    for (int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
        // The signal's number keeps the names apart, since record refuses a name that exists.
        const std::string name = std::string("lunga") + std::to_string(signal);
        fs::path out = folder_ / (name + ".txt");
        // Ten minutes is far beyond the test's wait, so the signal is what ends the recording. At
        // 1000 samples a second a block fills in about half a second.
        pid_t child = spawn({out.string(), "--seconds", "600", "--rate", "1000", "--wav"});
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The signal is held back until the header and two data blocks are on disk, so there are
        // data to lose. If the deadline passes first, the checks below fail instead of the test
        // hanging.
        while (!(fs::exists(out) && fs::file_size(out) >= 3 * 4104) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_EQ(kill(child, signal), 0);
        // wait() gives -1 for a process killed by a signal, so 0 means that the program caught it
        // and exited by itself.
        EXPECT_EQ(wait(child), 0) << "signal " << signal << ": " << errors();
        ASSERT_TRUE(fs::exists(out));
        uintmax_t size = fs::file_size(out);
        // The recording holds whole records even when stopped at a random moment; samples of the
        // unfinished block are counted through the tail.
        EXPECT_EQ(size % 4104, 0u);
        EXPECT_GE(size, 3u * 4104);
        EXPECT_EQ(DataSize(folder_ / (name + "_Marea_ch2.wav")), SamplesKept(out))
            << "signal " << signal;
    }
}

TEST_F(RecordCommandTest, OfTwoRecordingsRacingForOneNameExactlyOneSucceeds) {
    for (int trial = 0; trial < 3; ++trial) {
        fs::path out = folder_ / ("gara" + std::to_string(trial) + ".txt");
        const std::vector<std::string> common = {out.string(), "--seconds", "1", "--rate", "1000"};
        std::vector<std::string> first = common, second = common;
        // The comments differ so that the header can later show whose recording was kept.
        first.insert(first.end(), {"--comment", "primo"});
        second.insert(second.end(), {"--comment", "secondo"});
        // Each program gets a command block of its own. On a shared one the second would be
        // refused for the busy recorder, and the race for the file name would never take place.
        pid_t a = spawn(first, Launch::Logged("a", true));
        pid_t b = spawn(second, Launch::Logged("b", true));
        const int statusA = wait(a);
        const int statusB = wait(b);
        // Both failing is as wrong as both succeeding, so the sum must be exactly 1.
        ASSERT_EQ((statusA == 0) + (statusB == 0), 1)
            << "trial " << trial << ": " << errors("a") << " / " << errors("b");
        const std::string loser = statusA == 0 ? errors("b") : errors("a");
        EXPECT_TRUE(loser.find("esiste già") != std::string::npos ||
                    loser.find("esiste già") != std::string::npos)
            << loser;

        RecordingFile file;
        ASSERT_TRUE(file.openForReading(out.string()).ok());
        // One second at 1000 samples gives about 1000: one block of 512 is written and the other
        // 488 or so stay in the tail.
        EXPECT_EQ(fs::file_size(out), 2u * 4104) << "one header and the winner's one block";
        RecordingRecord header;
        ASSERT_TRUE(file.readRecord(1, header).ok());
        // The header must be that of the program that reported success, or the loser has written
        // over the winner's file.
        EXPECT_EQ(HeaderComment(header), statusA == 0 ? "primo" : "secondo");
    }
    for (const auto& entry : fs::directory_iterator(folder_)) {
        // rfind with position 0 matches at the start of the name alone, so this looks for names
        // beginning with ".gara", whichever trial left them.
        EXPECT_EQ(entry.path().filename().string().rfind(".gara", 0), std::string::npos)
            << "a temporary file stayed: " << entry.path();
    }
}

TEST_F(RecordCommandTest, NeverWritesThroughALinkNorOverAnotherRecordingsWavFiles) {
    fs::path victim = folder_ / "vittima.dat";
    // The unnamed stream closes at the end of the statement, so the text is on disk before any
    // program starts.
    std::ofstream(victim) << "non toccare";
    fs::create_symlink(victim, folder_ / "link.txt");
    // This link points to nothing. A check that follows links would call the name free, and
    // opening it for writing would create nessuno.txt.
    fs::create_symlink(folder_ / "nessuno.txt", folder_ / "pendente.txt");
    for (const char* name : {"link.txt", "pendente.txt"}) {
        EXPECT_NE(run({(folder_ / name).string(), "--seconds", "1"}), 0) << name;
        EXPECT_NE(errors().find("esiste già"), std::string::npos) << errors();
    }
    EXPECT_EQ(Content(victim), "non toccare");
    EXPECT_FALSE(fs::exists(folder_ / "nessuno.txt"));

    // "prova.txt --wav" after another recording made prova_Marea_ch2.wav
    // (as "prova.dat --wav" would): refused before anything is written.
    fs::path otherWav = folder_ / "prova_Marea_ch2.wav";
    std::ofstream(otherWav) << "altra registrazione";
    EXPECT_NE(run({(folder_ / "prova.txt").string(), "--seconds", "1", "--wav"}), 0);
    EXPECT_NE(errors().find(otherWav.string() + " esiste già"), std::string::npos) << errors();
    EXPECT_EQ(Content(otherWav), "altra registrazione");
    EXPECT_FALSE(fs::exists(folder_ / "prova.txt"));
    // The clash is on channel 2's file. Finding neither the recording nor channel 1's WAV shows
    // that the names were checked before any file was made.
    EXPECT_FALSE(fs::exists(folder_ / "prova_Increspatura_ch1.wav"));

    // The WAV names are built from the recording's name, and "ab" is too short for that; no
    // recording may be left either.
    EXPECT_NE(run({(folder_ / "ab").string(), "--seconds", "1", "--wav"}), 0);
    EXPECT_NE(errors().find("troppo corto"), std::string::npos) << errors();
    EXPECT_FALSE(fs::exists(folder_ / "ab"));
}

// Files taken away while they are written: the command says what became
// of each, where the data are, and fails.
TEST_F(RecordCommandTest, FilesTakenAwayUnderARecordingAreTold) {
    fs::path out = folder_ / "via.txt";
    pid_t child = spawn({out.string(), "--seconds", "3", "--wav"});
    ASSERT_TRUE(waitForFileSize(out, 4104)) << errors();
    // The WAV files are made just after the recording's header.
    const fs::path wav = folder_ / "via_Marea_ch2.wav";
    // The size of 44 bytes means that the WAV header is written, so the removal below hits a file
    // already in use.
    ASSERT_TRUE(waitForFileSize(wav, 44)) << errors();
    fs::remove(wav);
    // The program's open file follows the rename, so later blocks land in altrove.txt. The new
    // file put under the old name makes it necessary to tell the two apart by more than the name.
    fs::rename(out, folder_ / "altrove.txt");
    std::ofstream(out) << "un altro file";
    EXPECT_EQ(wait(child), 1) << errors();
    const std::string told = errors();
    EXPECT_NE(told.find("Il file " + wav.string() + " è stato cancellato mentre veniva scritto"),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("Il file " + out.string() +
                        " è stato spostato mentre veniva scritto: "
                        "i suoi dati sono in " +
                        (folder_ / "altrove.txt").string() + " (" + out.string() +
                        " è ora un altro file)"),
              std::string::npos)
        << told;
    // The newcomer under the recording's name must not be written to or removed.
    EXPECT_EQ(Content(out), "un altro file");
}

TEST_F(RecordCommandTest, RefusesToReplaceAFileAndBadArguments) {
    fs::path existing = folder_ / "c'era.txt";
    std::ofstream(existing) << "già qui";
    EXPECT_NE(run({existing.string(), "--seconds", "1"}), 0);
    EXPECT_NE(errors().find("esiste già"), std::string::npos);
    // Both sizes are in bytes, so the accented letter counts the same on either side.
    EXPECT_EQ(fs::file_size(existing), std::string("già qui").size());

    // Called wrongly: status 2, with the reason.
    EXPECT_EQ(run({(folder_ / "x.txt").string()}), 2);
    EXPECT_NE(errors().find("--seconds N"), std::string::npos) << errors();
    EXPECT_EQ(run({(folder_ / "x.txt").string(), "--seconds", "zero"}), 2);
    EXPECT_EQ(run({(folder_ / "x.txt").string(), "--seconds", "1", "--rate", "0"}), 2);
    EXPECT_NE(errors().find("--rate vuole i campioni al secondo da 1 a 1000, non '0'"),
              std::string::npos)
        << errors();
    // None of the three wrong calls above may have created the file.
    EXPECT_FALSE(fs::exists(folder_ / "x.txt"));
}

// A recording stopped before its first block filled: every sample read comes
// back from each reader of recordings, none made up.
TEST_F(RecordCommandTest, AShortRecordingKeepsEverySampleForEveryReader) {
    fs::path out = folder_ / "breve.txt";
    ASSERT_EQ(run({out.string(), "--seconds", "3", "--rate", "100"}), 0) << errors();
    const int64_t kept = SamplesKept(out);
    // Three seconds at 100 a second give about 300 samples. The lower limit leaves room for a slow
    // start; the upper one makes sure that no block was filled.
    EXPECT_GE(kept, 250);
    EXPECT_LT(kept, 512);
    EXPECT_EQ(fs::file_size(out), 4104u);  // the header: no block filled
    EXPECT_NE(errors().find("campioni (un record non finito) sono in " + TailPath(out.string())),
              std::string::npos)
        << errors();
    // Runs the other commands with the VIRELO_HOME that the recording had, so they look in the
    // same database for its gaps.
    auto cli = [&](std::vector<std::string> words) {
        words.insert(words.begin(),
                     {"/usr/bin/env", "VIRELO_HOME=" + folder_.string(), VIRELO_CLI});
        return testing::RunProgram(words);
    };
    const std::string count = std::to_string(kept);
    testing::ProgramRun info = cli({"info", out.string()});
    // The newline ends the number, so a count of 300 does not match a printed 3001.
    EXPECT_NE(info.out.find("samples: " + count + "\n"), std::string::npos) << info.out;

    ASSERT_EQ(cli({"to-wav", out.string()}).status, 0);
    EXPECT_EQ(DataSize(folder_ / "breve_Marea.wav"), static_cast<uint32_t>(kept));

    ASSERT_EQ(cli({"export-csv", out.string(), (folder_ / "breve.csv").string()}).status, 0);
    const std::string csv = Content(folder_ / "breve.csv");
    // The CSV has one line more than there are samples: 300 samples give 301 newlines.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), kept + 1);

    ASSERT_EQ(cli({"export-edf", out.string(), (folder_ / "breve.edf").string()}).status, 0);
    std::string error;
    auto edf = testing::ReadEdf((folder_ / "breve.edf").string(), &error);
    ASSERT_TRUE(edf.has_value()) << error;
    // The EDF signal must have exactly the samples kept, with no padding up to a full block.
    EXPECT_EQ(static_cast<int64_t>(edf->samples[0].size()), kept);
}

}  // namespace
}  // namespace virelo
