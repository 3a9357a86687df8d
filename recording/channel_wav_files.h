#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/status.h"
#include "recording/file_io.h"
#include "recording/recording_record.h"

namespace virelo {

// The four WAV files that receive a recording's samples as they are written,
// one per channel, 8-bit mono at 8000 samples per second. After every block
// their two size fields are brought up to date, so each file stays playable
// if the program dies during the recording.
class ChannelWavFiles {
  public:
    // The four names: the recording path less its last four characters, then
    // "_Increspatura_ch1.wav", "_Marea_ch2.wav", "_Increspatura_ch3.wav",
    // "_Marea_ch4.wav" (index 0 is channel 1).
    static std::array<std::string, kChannelCount> NamesFor(const std::string& recordingPath);

    ChannelWavFiles() = default;

    // Creates the four files (replacing earlier ones), each holding the
    // 44-byte header with both sizes 0. On failure none stays open.
    Status create(const std::string& recordingPath);

    // Appends a data record's 512 sample bytes of each channel to its file
    // (field 2 to channel 1's file, field 1 to channel 2's, fields 3 and 4 to
    // channels 3 and 4), then updates the size fields.
    Status appendBlock(const RecordingRecord& block);

    // Writes the final sizes (file length - 8 at offset 4, file length - 44
    // at offset 40) and closes the four files.
    Status finish();

    bool isOpen() const { return files_[0].fd.valid(); }
    const std::string& path(int channel) const { return files_[channel - 1].path; }

  private:
    struct File {
        std::string path;
        UniqueFd fd;
        int64_t length = 0;
    };
    void closeAll();

    std::array<File, kChannelCount> files_;
};

}  // namespace virelo
