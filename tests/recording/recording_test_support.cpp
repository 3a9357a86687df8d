/*
 * Makes recordings with known contents through the real writer and reads the results back as raw
 * bytes or through soxi. MakeRecording ties the parts together: FrameValue supplies the samples, a
 * BlockAssembler gathers them, and each finished block goes to the RecordingWriter with the time
 * TimeAtFrame gives. The remaining helpers set up hostile conditions, namely paths that are not
 * plain files and a cap on file size.
 */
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

uint32_t LittleEndian32At(const std::vector<uint8_t>& bytes, size_t offset) {
    // The casts come before the shifts because a uint8_t promotes to int, which cannot hold 0x80
    // << 24. at() throws when fewer than four bytes remain.
    return static_cast<uint32_t>(bytes.at(offset)) |
           static_cast<uint32_t>(bytes.at(offset + 1)) << 8 |
           static_cast<uint32_t>(bytes.at(offset + 2)) << 16 |
           static_cast<uint32_t>(bytes.at(offset + 3)) << 24;
}

std::vector<uint8_t> RecordBytes(const std::vector<uint8_t>& file, int64_t record) {
    // Record 1 starts at byte 0 and record 3 at 2 * kRecordSize. A last record that is cut short
    // counts as absent.
    const size_t start = static_cast<size_t>(record - 1) * kRecordSize;
    if (start + kRecordSize > file.size())
        throw std::out_of_range("no such record");
    return std::vector<uint8_t>(file.begin() + static_cast<ptrdiff_t>(start),
                                file.begin() + static_cast<ptrdiff_t>(start + kRecordSize));
}

int FrameValue(int64_t k, int channel) {
    // 7 shares no factor with 256, so a channel meets each byte value once in 256 frames. Channel
    // 1 gives 68 at frame 1 and wraps to 1 at frame 28 (257 % 256).
    return static_cast<int>((k * 7 + channel * 61) % 256);
}

LocalDateTime TimeAtFrame(const LocalDateTime& start, int64_t k) {
    // The division comes first, so the time moves in whole seconds: frame 99 still gives start,
    // frame 512 gives start plus 5000 ms.
    return AddMilliseconds(start, k / 100 * 1000);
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
        // add gives a block only when one is complete. Frames left over after the last full block
        // are not written.
        if (const RecordingRecord* block = blocks.add(samples)) {
            Status written = writer.writeBlock(*block, false, TimeAtFrame(start, k), nullptr);
            ASSERT_TRUE(written.ok()) << written.message();
        }
    }
    writer.stop();
}

std::vector<SpecialFile> MakeSpecialFiles(const TempFolder& folder) {
    const std::string pipe = folder.file("tubo.txt");
    if (::mkfifo(pipe.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make the pipe " + pipe);
    const std::string directory = folder.file("cartella.txt");
    std::filesystem::create_directory(directory);
    return {{"a named pipe", pipe}, {"a directory", directory}, {"a device", "/dev/urandom"}};
}

FileSizeLimit::FileSizeLimit(int64_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous_;
    // Only the soft limit is lowered, so the destructor can raise it again without privileges. The
    // signal is ignored before this, since SIGXFSZ would otherwise end the process.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
}

SoxInfo ReadWithSoxi(const std::string& wavPath) {
    auto ask = [&](const char* option) {
        ProgramRun result = RunProgram({"/usr/bin/soxi", "-V0", option, wavPath});
        if (result.status != 0)
            throw std::runtime_error("soxi failed: " + result.err);
        // soxi ends its answer with a newline, which would spoil comparisons of the encoding text.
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
