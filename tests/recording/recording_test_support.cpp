#include "tests/recording/recording_test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "recording/block_assembler.h"
#include "recording/recording_writer.h"

extern char** environ;

namespace virelo::testing {

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

uint32_t LittleEndian32At(const std::vector<uint8_t>& bytes, size_t offset) {
    return static_cast<uint32_t>(bytes.at(offset)) |
           static_cast<uint32_t>(bytes.at(offset + 1)) << 8 |
           static_cast<uint32_t>(bytes.at(offset + 2)) << 16 |
           static_cast<uint32_t>(bytes.at(offset + 3)) << 24;
}

std::vector<uint8_t> RecordBytes(const std::vector<uint8_t>& file, int64_t record) {
    const size_t start = static_cast<size_t>(record - 1) * kRecordSize;
    if (start + kRecordSize > file.size())
        throw std::out_of_range("no such record");
    return std::vector<uint8_t>(file.begin() + static_cast<ptrdiff_t>(start),
                                file.begin() + static_cast<ptrdiff_t>(start + kRecordSize));
}

int FrameValue(int64_t k, int channel) {
    return static_cast<int>((k * 7 + channel * 61) % 256);
}

LocalDateTime TimeAtFrame(const LocalDateTime& start, int64_t k) {
    std::tm parts{};
    parts.tm_year = start.year - 1900;
    parts.tm_mon = start.month - 1;
    parts.tm_mday = start.day;
    parts.tm_hour = start.hour;
    parts.tm_min = start.minute;
    parts.tm_sec = start.second + static_cast<int>(k / 100);
    std::time_t t = ::timegm(&parts);
    std::tm out{};
    ::gmtime_r(&t, &out);
    return {out.tm_year + 1900, out.tm_mon + 1, out.tm_mday, out.tm_hour, out.tm_min, out.tm_sec};
}

void MakeRecording(const std::string& path, int64_t frames, const std::string& commentUtf8) {
    const LocalDateTime start{2005, 12, 13, 14, 30, 15};
    RecordingWriter writer;
    BlockAssembler blocks;
    Status status =
        writer.start(path, ReplacePolicy::KeepExisting, commentUtf8, RecordingSettings{}, start);
    ASSERT_TRUE(status.ok()) << status.message();
    for (int64_t k = 1; k <= frames; ++k) {
        ChannelSamples samples;
        for (int c = 1; c <= kChannelCount; ++c)
            samples[static_cast<size_t>(c - 1)] = FrameValue(k, c);
        if (const RecordingRecord* block = blocks.add(samples)) {
            Status written = writer.writeBlock(*block, false, TimeAtFrame(start, k), nullptr);
            ASSERT_TRUE(written.ok()) << written.message();
        }
    }
    writer.stop();
}

namespace {

void ReadAll(int fd, std::string& into) {
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        into.append(buffer, static_cast<size_t>(got));
}

}  // namespace

std::vector<SpecialFile> MakeSpecialFiles(const TempFolder& folder) {
    const std::string pipe = folder.file("tubo.txt");
    if (::mkfifo(pipe.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make the pipe " + pipe);
    const std::string directory = folder.file("cartella.txt");
    std::filesystem::create_directory(directory);
    return {{"a named pipe", pipe}, {"a directory", directory}, {"a device", "/dev/urandom"}};
}

CommandResult RunCommand(const std::vector<std::string>& argv) {
    int outPipe[2], errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    std::vector<char*> args;
    for (const std::string& word : argv)
        args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int spawned = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    CommandResult result;
    if (spawned == 0) {
        // Both outputs are small; drain them one after the other.
        ReadAll(outPipe[0], result.out);
        ReadAll(errPipe[0], result.err);
        int status = 0;
        ::waitpid(pid, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + argv[0]);
    return result;
}

FileSizeLimit::FileSizeLimit(int64_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous_;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
}

SoxInfo ReadWithSoxi(const std::string& wavPath) {
    auto ask = [&](const char* option) {
        CommandResult result = RunCommand({"/usr/bin/soxi", "-V0", option, wavPath});
        if (result.status != 0)
            throw std::runtime_error("soxi failed: " + result.err);
        while (!result.out.empty() && (result.out.back() == '\n' || result.out.back() == ' ')) {
            result.out.pop_back();
        }
        return result.out;
    };
    SoxInfo info;
    info.channels = std::stoi(ask("-c"));
    info.rate = std::stoi(ask("-r"));
    info.samples = std::stoll(ask("-s"));
    info.bits = std::stoi(ask("-b"));
    info.encoding = ask("-e");
    return info;
}

}  // namespace virelo::testing
