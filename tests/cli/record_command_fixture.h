#pragma once

// virelo-cli record run as a separate process against the real device
// server, on a command block of the test's own, its output kept in files.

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
#include "recording/recording_tail.h"
#include "tests/support/temp_folder.h"

namespace virelo::testing {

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

// The samples of channel 1..4 in a recording's data records, in order.
inline std::vector<int> RecordedSamples(const fs::path& recording, int channel) {
    std::vector<int> samples;
    RecordingFile file;
    if (!file.openForReading(recording.string()).ok())
        return samples;
    RecordingRecord record;
    for (int64_t n = 2; n <= file.countRecords(); ++n) {
        if (!file.readRecord(n, record).ok())
            break;
        for (int j = 1; j <= kBlockLength; ++j)
            samples.push_back(GetSample(record, channel, j));
    }
    return samples;
}

class RecordCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testPid_ = getpid();
        fs::create_directory(runtimeFolder());
        fs::permissions(runtimeFolder(), fs::perms::owner_all);
    }

    // The private runtime folder the recorders of the test publish in.
    std::string runtimeFolder() const { return (folder_ / "run").string(); }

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
            setenv("VIRELO_HOME", folder_.c_str(), 1);              // the gaps' database
            setenv("XDG_RUNTIME_DIR", runtimeFolder().c_str(), 1);  // the recorders' states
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
    // The samples a recording keeps: its data records' and its tail's.
    static int64_t SamplesKept(const fs::path& recording) {
        RecordingFile file;
        if (!file.openForReading(recording.string()).ok())
            return -1;
        const int64_t records = file.countRecords();
        auto tail = ReadRecordingTail(recording.string(), records);
        if (!tail)
            return -1;
        return (records - 1) * 512 + (tail.value() ? tail.value()->samples : 0);
    }
    static uint32_t DataSize(const fs::path& wav) {
        std::ifstream file(wav, std::ios::binary);
        file.seekg(40);
        unsigned char b[4] = {};
        file.read(reinterpret_cast<char*>(b), 4);
        return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
    }

    TempFolder scratch_;
    fs::path folder_{scratch_.path()};
    pid_t testPid_ = 0;
};

}  // namespace virelo::testing
