#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "recording/recording_file.h"
#include "recording/recording_header.h"

namespace virelo {
namespace {

namespace fs = std::filesystem;

// How virelo-cli is started: the source its server serves, the program
// (another copy of virelo-cli), the prefix of its output files, PATH, and
// whether it gets a command block of its own (two recordings that must not
// meet on one recorder) or the test's.
struct Launch {
    std::string source = "sim:9";
    std::string program = VIRELO_CLI;
    std::string outputs;
    std::string path;
    std::string cwd;
    bool ownBlock = false;

    static Launch From(std::string source) {
        Launch launch;
        launch.source = std::move(source);
        return launch;
    }
    static Launch Logged(std::string outputs, bool ownBlock) {
        Launch launch;
        launch.outputs = std::move(outputs);
        launch.ownBlock = ownBlock;
        return launch;
    }
};

class RecordCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("virelo-cli-record-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        testPid_ = getpid();
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The command block of the test's recordings (named after the test).
    std::string blockName() const { return "/vx310cli-" + std::to_string(testPid_); }

    pid_t spawn(const std::vector<std::string>& args) { return spawn(args, Launch()); }
    pid_t spawn(const std::vector<std::string>& args, const Launch& launch) {
        const std::string block = blockName();
        pid_t child = fork();
        if (child == 0) {
            std::string own = "/vx310cli-" + std::to_string(getpid());
            setenv("VX310_BLOCK_NAME", launch.ownBlock ? own.c_str() : block.c_str(), 1);
            setenv("VX310E_SOURCE", launch.source.c_str(), 1);
            if (!launch.path.empty())
                setenv("PATH", launch.path.c_str(), 1);
            if (!launch.cwd.empty() && chdir(launch.cwd.c_str()) != 0)
                _exit(97);
            std::string out = (folder_ / (launch.outputs + "stdout.txt")).string();
            std::string err = (folder_ / (launch.outputs + "stderr.txt")).string();
            if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr))
                _exit(99);
            std::vector<char*> argv{const_cast<char*>(launch.program.c_str()),
                                    const_cast<char*>("record")};
            for (const auto& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(launch.program.c_str(), argv.data());
            _exit(98);
        }
        return child;
    }
    // The process id the server of the test's block published (0 until it
    // serves), read from the block's slot 90.
    pid_t serverPid() const {
        int fd = shm_open(blockName().c_str(), O_RDONLY, 0);
        if (fd < 0)
            return 0;
        int32_t pid = 0;
        pread(fd, &pid, sizeof pid, 90 * 4);
        close(fd);
        return pid;
    }
    bool waitForFileSize(const fs::path& file, uintmax_t size) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!(fs::exists(file) && fs::file_size(file) >= size)) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    int wait(pid_t child) {
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int run(const std::vector<std::string>& args, const Launch& launch = Launch()) {
        return wait(spawn(args, launch));
    }
    std::string errors(const std::string& outputs = "") const {
        std::ifstream file(folder_ / (outputs + "stderr.txt"));
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    static std::string Content(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    static uint32_t DataSize(const fs::path& wav) {
        std::ifstream file(wav, std::ios::binary);
        file.seekg(40);
        unsigned char b[4] = {};
        file.read(reinterpret_cast<char*>(b), 4);
        return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
    }

    fs::path folder_;
    pid_t testPid_ = 0;
};

TEST_F(RecordCommandTest, RecordsForTheSecondsAskedWithItsWavFiles) {
    fs::path out = folder_ / "notte.txt";
    ASSERT_EQ(
        run({out.string(), "--seconds", "3", "--rate", "200", "--comment", "vaso 2", "--wav"}), 0)
        << errors();
    RecordingFile file;
    ASSERT_TRUE(file.openForReading(out.string()).ok());
    EXPECT_EQ(file.countRecords(), 2);  // 600 frames: one whole block
    RecordingRecord header, data;
    ASSERT_TRUE(file.readRecord(1, header).ok());
    EXPECT_EQ(HeaderComment(header), "vaso 2");
    EXPECT_NE(HeaderSettings(header).find(":200:3:20"), std::string::npos)
        << HeaderSettings(header);
    ASSERT_TRUE(file.readRecord(2, data).ok());
    EXPECT_EQ(data.bytes[512], '-');
    for (const char* suffix :
         {"_Increspatura_ch1.wav", "_Marea_ch2.wav", "_Increspatura_ch3.wav", "_Marea_ch4.wav"}) {
        fs::path wav = folder_ / (std::string("notte") + suffix);
        ASSERT_TRUE(fs::exists(wav)) << wav;
        EXPECT_EQ(fs::file_size(wav), 44u + 512);
        EXPECT_EQ(DataSize(wav), 512u);
    }
    EXPECT_NE(errors().find("records written"), std::string::npos);
}

TEST_F(RecordCommandTest, EachEndingSignalEndsTheRecordingProperly) {
    // Ctrl-C and kill as well as the terminal going away and Ctrl-\.
    for (int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
        const std::string name = std::string("lunga") + std::to_string(signal);
        fs::path out = folder_ / (name + ".txt");
        pid_t child = spawn({out.string(), "--seconds", "600", "--rate", "1000", "--wav"});
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!(fs::exists(out) && fs::file_size(out) >= 3 * 4104) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_EQ(kill(child, signal), 0);
        EXPECT_EQ(wait(child), 0) << "signal " << signal << ": " << errors();
        ASSERT_TRUE(fs::exists(out));
        uintmax_t size = fs::file_size(out);
        EXPECT_EQ(size % 4104, 0u);
        EXPECT_GE(size, 3u * 4104);
        uintmax_t records = size / 4104;
        EXPECT_EQ(DataSize(folder_ / (name + "_Marea_ch2.wav")), (records - 1) * 512)
            << "signal " << signal;
    }
}

TEST_F(RecordCommandTest, OfTwoRecordingsRacingForOneNameExactlyOneSucceeds) {
    for (int trial = 0; trial < 3; ++trial) {
        fs::path out = folder_ / ("gara" + std::to_string(trial) + ".txt");
        const std::vector<std::string> common = {out.string(), "--seconds", "1", "--rate", "1000"};
        std::vector<std::string> first = common, second = common;
        first.insert(first.end(), {"--comment", "primo"});
        second.insert(second.end(), {"--comment", "secondo"});
        pid_t a = spawn(first, Launch::Logged("a", true));
        pid_t b = spawn(second, Launch::Logged("b", true));
        const int statusA = wait(a);
        const int statusB = wait(b);
        ASSERT_EQ((statusA == 0) + (statusB == 0), 1)
            << "trial " << trial << ": " << errors("a") << " / " << errors("b");
        const std::string loser = statusA == 0 ? errors("b") : errors("a");
        EXPECT_TRUE(loser.find("already exists") != std::string::npos ||
                    loser.find("esiste già") != std::string::npos)
            << loser;

        RecordingFile file;
        ASSERT_TRUE(file.openForReading(out.string()).ok());
        EXPECT_EQ(fs::file_size(out), 2u * 4104) << "one header and the winner's one block";
        RecordingRecord header;
        ASSERT_TRUE(file.readRecord(1, header).ok());
        EXPECT_EQ(HeaderComment(header), statusA == 0 ? "primo" : "secondo");
    }
    for (const auto& entry : fs::directory_iterator(folder_)) {
        EXPECT_EQ(entry.path().filename().string().rfind(".gara", 0), std::string::npos)
            << "a temporary file stayed: " << entry.path();
    }
}

TEST_F(RecordCommandTest, NeverWritesThroughALinkNorOverAnotherRecordingsWavFiles) {
    fs::path victim = folder_ / "vittima.dat";
    std::ofstream(victim) << "non toccare";
    fs::create_symlink(victim, folder_ / "link.txt");
    fs::create_symlink(folder_ / "nessuno.txt", folder_ / "pendente.txt");
    for (const char* name : {"link.txt", "pendente.txt"}) {
        EXPECT_NE(run({(folder_ / name).string(), "--seconds", "1"}), 0) << name;
        EXPECT_NE(errors().find("already exists"), std::string::npos) << errors();
    }
    EXPECT_EQ(Content(victim), "non toccare");
    EXPECT_FALSE(fs::exists(folder_ / "nessuno.txt"));

    // "prova.txt --wav" after another recording made prova_Marea_ch2.wav
    // (as "prova.dat --wav" would): refused before anything is written.
    fs::path otherWav = folder_ / "prova_Marea_ch2.wav";
    std::ofstream(otherWav) << "altra registrazione";
    EXPECT_NE(run({(folder_ / "prova.txt").string(), "--seconds", "1", "--wav"}), 0);
    EXPECT_NE(errors().find(otherWav.string() + " already exists"), std::string::npos) << errors();
    EXPECT_EQ(Content(otherWav), "altra registrazione");
    EXPECT_FALSE(fs::exists(folder_ / "prova.txt"));
    EXPECT_FALSE(fs::exists(folder_ / "prova_Increspatura_ch1.wav"));

    EXPECT_NE(run({(folder_ / "ab").string(), "--seconds", "1", "--wav"}), 0);
    EXPECT_NE(errors().find("troppo corto"), std::string::npos) << errors();
    EXPECT_FALSE(fs::exists(folder_ / "ab"));
}

TEST_F(RecordCommandTest, RefusesToReplaceAFileAndBadArguments) {
    fs::path existing = folder_ / "c'era.txt";
    std::ofstream(existing) << "già qui";
    EXPECT_NE(run({existing.string(), "--seconds", "1"}), 0);
    EXPECT_NE(errors().find("already exists"), std::string::npos);
    EXPECT_EQ(fs::file_size(existing), std::string("già qui").size());

    EXPECT_NE(run({(folder_ / "x.txt").string()}), 0);
    EXPECT_NE(run({(folder_ / "x.txt").string(), "--seconds", "zero"}), 0);
    EXPECT_NE(run({(folder_ / "x.txt").string(), "--seconds", "1", "--rate", "0"}), 0);
    EXPECT_FALSE(fs::exists(folder_ / "x.txt"));
}

}  // namespace
}  // namespace virelo

namespace virelo {
namespace {

namespace fs = std::filesystem;

// The ripple samples (channel 1) of a recording, in order.
std::vector<int> RippleSamples(const fs::path& recording) {
    std::vector<int> samples;
    RecordingFile file;
    if (!file.openForReading(recording.string()).ok())
        return samples;
    RecordingRecord record;
    for (int64_t n = 2; n <= file.countRecords(); ++n) {
        if (!file.readRecord(n, record).ok())
            break;
        for (int j = 1; j <= kBlockLength; ++j)
            samples.push_back(GetSample(record, 1, j));
    }
    return samples;
}

// A serial board on a pseudo-terminal whose lines count up, one value every
// millisecond: two reads of the same moment are the only way to record a
// value twice in a row.
class CountingBoard {
  public:
    CountingBoard() {
        char name[256] = {};
        if (openpty(&master_, &slave_, name, nullptr, nullptr) == 0) {
            device_ = name;
            // Lines nobody reads are dropped, never waited on.
            fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        }
        thread_ = std::thread([this] { run(); });
    }
    ~CountingBoard() {
        stopping_ = true;
        thread_.join();
        close(master_);
        close(slave_);
    }
    const std::string& device() const { return device_; }
    // The board stops sending for a while (a loose cable), then goes on.
    void pause(bool paused) { paused_ = paused; }

  private:
    void run() {
        for (int n = 0; !stopping_; ++n) {
            if (!paused_) {
                int value = 30 + n % 200;  // never a byte the recorder replaces
                std::string line = std::to_string(value) + " 100 100 100\n";
                [[maybe_unused]] ssize_t written = write(master_, line.data(), line.size());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    int master_ = -1;
    int slave_ = -1;
    std::string device_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> paused_{false};
    std::thread thread_;
};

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
        EXPECT_NE(errors().find("samples are missing"), std::string::npos) << errors();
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
    EXPECT_NE(errors().find("samples are missing"), std::string::npos) << errors();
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
    uintmax_t size = fs::file_size(out);
    EXPECT_EQ(size % 4104, 0u);
    uintmax_t records = size / 4104;
    for (const char* suffix :
         {"_Increspatura_ch1.wav", "_Marea_ch2.wav", "_Increspatura_ch3.wav", "_Marea_ch4.wav"}) {
        fs::path wav = folder_ / (std::string("fine") + suffix);
        EXPECT_EQ(DataSize(wav), (records - 1) * 512) << suffix;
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
