#pragma once

#include <sys/resource.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "recording/recording_record.h"
#include "tests/support/file_helpers.h"
#include "tests/support/temp_folder.h"

namespace virelo::testing {

uint32_t LittleEndian32At(const std::vector<uint8_t>& bytes, size_t offset);

// The record of a file as its raw bytes (1-based record number).
std::vector<uint8_t> RecordBytes(const std::vector<uint8_t>& file, int64_t record);

// The value the recorder's tests give channel c (1..4) at frame k (from 1):
// it walks through every byte value, 0, 9, 10, 26 and 255 included, and
// differs between channels.
int FrameValue(int64_t k, int channel);

// The wall clock at frame k of a session that started at start and samples
// 100 times a second.
LocalDateTime TimeAtFrame(const LocalDateTime& start, int64_t k);

// Records frames 1..frames of FrameValue with the recorder into path.
void MakeRecording(const std::string& path, int64_t frames,
                   const std::string& commentUtf8 = "prova");

// The special files a recording's name may lead to: a named pipe and a
// directory made in folder, and a device.
struct SpecialFile {
    std::string what;
    std::string path;
};
std::vector<SpecialFile> MakeSpecialFiles(const TempFolder& folder);

// Limits the size of the files this process writes until it goes away
// (writes beyond it fail with EFBIG instead of raising SIGXFSZ).
class FileSizeLimit {
  public:
    explicit FileSizeLimit(int64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

// soxi's report of a WAV file ("soxi -V0 -t/-r/-c/-s/-b ..."), read
// independently of our own code: channels, rate, samples, bits.
struct SoxInfo {
    int channels = 0;
    int rate = 0;
    int64_t samples = 0;
    int bits = 0;
    std::string encoding;
};
SoxInfo ReadWithSoxi(const std::string& wavPath);

}  // namespace virelo::testing
