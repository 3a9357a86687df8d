#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

class RecordCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("virelo-cli-record-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Starts virelo-cli with its own command block and a fixed simulation.
    pid_t spawn(const std::vector<std::string>& args) {
        pid_t child = fork();
        if (child == 0) {
            std::string block = "/vx310cli-" + std::to_string(getpid());
            setenv("VX310_BLOCK_NAME", block.c_str(), 1);
            setenv("VX310E_SOURCE", "sim:9", 1);
            std::string out = (folder_ / "stdout.txt").string();
            std::string err = (folder_ / "stderr.txt").string();
            if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr))
                _exit(99);
            std::vector<char*> argv{const_cast<char*>(VIRELO_CLI), const_cast<char*>("record")};
            for (const auto& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(VIRELO_CLI, argv.data());
            _exit(98);
        }
        return child;
    }
    int wait(pid_t child) {
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int run(const std::vector<std::string>& args) { return wait(spawn(args)); }
    std::string errors() const {
        std::ifstream file(folder_ / "stderr.txt");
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

TEST_F(RecordCommandTest, ASignalEndsTheRecordingProperly) {
    fs::path out = folder_ / "lunga.txt";
    pid_t child = spawn({out.string(), "--seconds", "600", "--rate", "1000", "--wav"});
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(fs::exists(out) && fs::file_size(out) >= 3 * 4104) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(kill(child, SIGTERM), 0);
    EXPECT_EQ(wait(child), 0) << errors();
    ASSERT_TRUE(fs::exists(out));
    uintmax_t size = fs::file_size(out);
    EXPECT_EQ(size % 4104, 0u);
    EXPECT_GE(size, 3u * 4104);
    uintmax_t records = size / 4104;
    EXPECT_EQ(DataSize(folder_ / "lunga_Marea_ch2.wav"), (records - 1) * 512);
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
