// virelo-cli record when the recorder lets it down: a stalled server, a
// board that stops sending, a killed server, no server, a second program.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "recording/recording_file.h"
#include "recording/recording_header.h"
#include "tests/cli/record_command_fixture.h"
#include "tests/support/file_helpers.h"

namespace virelo {
namespace {

namespace fs = std::filesystem;
using testing::CountingBoard;
using testing::Launch;
using testing::RecordCommandTest;

// The ripple samples (channel 1) of a recording, in order.
std::vector<int> RippleSamples(const fs::path& recording) {
    return testing::RecordedSamples(recording, 1);
}

bool RepeatsAValue(const std::vector<int>& samples) {
    for (size_t i = 1; i < samples.size(); ++i) {
        if (samples[i] == samples[i - 1])
            return true;
    }
    return false;
}

TEST_F(RecordCommandTest, AStalledServerLeavesNoMadeUpSamplesAndTheGapIsCounted) {
    struct Case {
        const char* what;
        bool serial;
    };
    for (const Case& c : {Case{"simulation", false}, Case{"a board that holds its value", true}}) {
        SCOPED_TRACE(c.what);
        CountingBoard board;
        fs::path out = folder_ / (std::string(c.serial ? "serial" : "sim") + ".txt");
        pid_t child =
            spawn({out.string(), "--seconds", "5"},
                  Launch::From(c.serial ? "serial:" + board.device() + "@115200" : "sim:3"));
        ASSERT_TRUE(waitForFileSize(out, 4104)) << errors();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        pid_t server = serverPid();
        ASSERT_GT(server, 0);
        ASSERT_EQ(kill(server, SIGSTOP), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ASSERT_EQ(kill(server, SIGCONT), 0);
        EXPECT_EQ(wait(child), 0) << errors();
        // About 3.5 s of the 5 were read: no frame stands for the pause.
        std::ifstream report(folder_ / "stdout.txt");
        std::string text(std::istreambuf_iterator<char>(report), {});
        long long frames = std::stoll(text.substr(text.rfind(", ") + 2));
        EXPECT_LT(frames, 450) << text;
        EXPECT_GT(frames, 250) << text;
        EXPECT_NE(errors().find("campioni alla registrazione"), std::string::npos) << errors();
        if (c.serial) {
            EXPECT_FALSE(RepeatsAValue(RippleSamples(out)));
        }
    }
}

TEST_F(RecordCommandTest, ABoardThatStopsSendingRecordsNothingForItsSilence) {
    CountingBoard board;
    fs::path out = folder_ / "cavo.txt";
    pid_t child = spawn({out.string(), "--seconds", "7", "--rate", "500"},
                        Launch::From("serial:" + board.device() + "@115200"));
    ASSERT_TRUE(waitForFileSize(out, 4104)) << errors();
    board.pause(true);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    board.pause(false);
    EXPECT_EQ(wait(child), 0) << errors();
    std::vector<int> samples = RippleSamples(out);
    ASSERT_FALSE(samples.empty());
    // The board was held for at most its one-second limit, never for the
    // whole silence: at 500 reads a second a held line shows about 500
    // times in a row at most (1500 if the silence were recorded).
    size_t longestRun = 1, run = 1;
    for (size_t i = 1; i < samples.size(); ++i) {
        run = samples[i] == samples[i - 1] ? run + 1 : 1;
        longestRun = std::max(longestRun, run);
    }
    EXPECT_LE(longestRun, 520u);
    EXPECT_NE(errors().find("campioni alla registrazione"), std::string::npos) << errors();
}

// Another user who takes the name of the recorder's program lock beforehand
// is told as another user, not as another program of the user's own.
TEST_F(RecordCommandTest, ALockNameTakenByAnotherUserIsToldAsSuch) {
    const std::string block = "/virelo-preso-" + std::to_string(getpid());
    const std::string lock = "/dev/shm" + block + ".program";
    { std::ofstream planted(lock); }
    if (::geteuid() != 0 || ::chown(lock.c_str(), 65534, 65534) != 0) {
        fs::remove(lock);
        GTEST_SKIP() << "giving a file to another user needs root";
    }
    ::chmod(lock.c_str(), 0600);
    const std::string line = "cd '" + folder_.string() + "' && VX310_BLOCK_NAME=" + block +
                             " VIRELO_HOME='" + folder_.string() + "' '" + VIRELO_CLI +
                             "' record preso.txt --seconds 1";
    testing::ProgramRun run = testing::RunProgram({"/bin/sh", "-c", line});
    fs::remove(lock);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("non appartiene a questo utente"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("altro programma"), std::string::npos) << run.err;
}

// A shared memory with no room for the block (a small one of the test's
// own, in a mount namespace): a message and a failing status, no SIGBUS.
TEST_F(RecordCommandTest, AFullSharedMemoryIsAMessageNotACrash) {
    const std::string line =
        "mount -t tmpfs -o size=64k tmpfs /dev/shm || exit 77; "
        "dd if=/dev/zero of=/dev/shm/pieno bs=4k count=100 2>/dev/null; "
        "cd '" +
        folder_.string() + "' && VX310_BLOCK_NAME=/virelo-pieno VIRELO_HOME='" + folder_.string() +
        "' '" + VIRELO_CLI + "' record pieno.txt --seconds 1";
    testing::ProgramRun run = testing::RunProgram(
        {"unshare", "--mount", "--propagation", "private", "/bin/sh", "-c", line});
    if (run.status == 77 || run.err.find("unshare:") != std::string::npos)
        GTEST_SKIP() << "no mount namespace of the test's own here: " << run.err;
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("La memoria condivisa del sistema (/dev/shm) è piena"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(folder_ / "pieno.txt"));
}

// The recording program held up for 1.5 s (a suspended terminal, a starved
// machine) while the board goes on: it catches up with the board's own
// lines, in order, not with copies of the latest one.
TEST_F(RecordCommandTest, AProgramHeldUpCatchesUpWithTheBoardsLinesNotWithCopies) {
    CountingBoard board;
    fs::path out = folder_ / "sospeso.txt";
    pid_t child = spawn({out.string(), "--seconds", "6", "--rate", "500"},
                        Launch::From("serial:" + board.device() + "@115200"));
    ASSERT_TRUE(waitForFileSize(out, 2 * 4104)) << errors();
    ASSERT_EQ(kill(child, SIGSTOP), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(kill(child, SIGCONT), 0);
    EXPECT_EQ(wait(child), 0) << errors();
    std::vector<int> samples = RippleSamples(out);
    ASSERT_GT(samples.size(), 1000u) << errors();
    size_t copies = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        copies += samples[i] == samples[i - 1] ? 1 : 0;
    // Catching up by reading the latest line again and again would give
    // some 750 copies; a busy machine may hold a line now and then.
    EXPECT_LE(copies, 50u) << errors();
}

TEST_F(RecordCommandTest, AKilledServerEndsTheRecordingWithWholeRecordsAndAnError) {
    fs::path out = folder_ / "fine.txt";
    pid_t child = spawn({out.string(), "--seconds", "60", "--rate", "500", "--wav"});
    ASSERT_TRUE(waitForFileSize(out, 3 * 4104)) << errors();
    pid_t server = serverPid();
    ASSERT_GT(server, 0);
    ASSERT_EQ(kill(server, SIGKILL), 0);
    EXPECT_NE(wait(child), 0);
    EXPECT_NE(errors().find("VX310E"), std::string::npos) << errors();
    EXPECT_EQ(errors().find("Premere"), std::string::npos) << "no window's button to press here";
    uintmax_t size = fs::file_size(out);
    EXPECT_EQ(size % 4104, 0u);
    uintmax_t records = size / 4104;
    for (const char* suffix :
         {"_Increspatura_ch1.wav", "_Marea_ch2.wav", "_Increspatura_ch3.wav", "_Marea_ch4.wav"}) {
        fs::path wav = folder_ / (std::string("fine") + suffix);
        EXPECT_EQ(DataSize(wav), SamplesKept(out)) << suffix;
        EXPECT_GE(static_cast<uintmax_t>(SamplesKept(out)), (records - 1) * 512);
        if (system("command -v sox >/dev/null 2>&1") == 0) {
            std::string check = "sox --i -s '" + wav.string() + "' >/dev/null 2>&1";
            EXPECT_EQ(system(check.c_str()), 0) << suffix;
        }
    }
}

TEST_F(RecordCommandTest, NoServerOrASourceItCannotUseRecordsNothing) {
    // A replay of a file that is not there.
    fs::path out = folder_ / "niente.txt";
    EXPECT_NE(run({out.string(), "--seconds", "2"},
                  Launch::From("replay:" + (folder_ / "manca.txt").string())),
              0);
    EXPECT_NE(errors().find("non si apre"), std::string::npos) << errors();
    // Told once, by the command; the server it started keeps it to itself.
    const std::string told = errors();
    EXPECT_EQ(told.find("manca.txt"), told.rfind("manca.txt")) << told;
    EXPECT_FALSE(fs::exists(out));

    // A program whose server is nowhere: beside it, installed, on PATH.
    fs::path alone = folder_ / "solo";
    fs::create_directories(alone);
    fs::path cli = fs::path(VIRELO_CLI);
    fs::copy_file(cli, alone / "virelo-cli");
    fs::copy_file(cli.parent_path() / "virelo-cli-full", alone / "virelo-cli-full");
    fs::copy_file(cli.parent_path() / "libvx310d.so", alone / "libvx310d.so");
    // A VX310E planted in the current folder is never run through an empty
    // or relative entry of PATH.
    fs::path planted = folder_ / "piantato";
    fs::create_directories(planted);
    const fs::path marker = folder_ / "eseguito";
    {
        std::ofstream script(planted / "VX310E");
        script << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
    }
    fs::permissions(planted / "VX310E", fs::perms::owner_all);
    Launch serverless = Launch::From("sim");
    serverless.program = (alone / "virelo-cli").string();
    serverless.path = "/usr/bin:/bin:.::relative";
    serverless.cwd = planted.string();
    pid_t child = spawn({out.string(), "--seconds", "2"}, serverless);
    EXPECT_NE(wait(child), 0);
    EXPECT_NE(errors().find("VX310E"), std::string::npos) << errors();
    EXPECT_EQ(errors().find("Premere"), std::string::npos) << "no window's button to press here";
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(marker)) << "a VX310E of the current folder was run";
}

TEST_F(RecordCommandTest, ASecondProgramOnTheRecorderIsRefusedAndTheFirstGoesOn) {
    fs::path first = folder_ / "primo.txt";
    pid_t one = spawn({first.string(), "--seconds", "60"});
    ASSERT_TRUE(waitForFileSize(first, 4104)) << errors();
    fs::path second = folder_ / "secondo.txt";
    EXPECT_NE(wait(spawn({second.string(), "--seconds", "2"}, Launch::Logged("due-", false))), 0);
    EXPECT_NE(errors("due-").find("altro programma"), std::string::npos) << errors("due-");
    EXPECT_FALSE(fs::exists(second));
    uintmax_t before = fs::file_size(first);
    ASSERT_TRUE(waitForFileSize(first, before + 4104)) << "the first recording stopped";
    ASSERT_EQ(kill(one, SIGTERM), 0);
    EXPECT_EQ(wait(one), 0) << errors();
}

}  // namespace
}  // namespace virelo
