#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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
    // The four names: the recording path less the last four characters of
    // its file name, then "_Increspatura_ch1.wav", "_Marea_ch2.wav",
    // "_Increspatura_ch3.wav", "_Marea_ch4.wav" (index 0 is channel 1).
    // Fails for a file name of four characters or fewer.
    static Result<std::array<std::string, kChannelCount>> NamesFor(
        const std::string& recordingPath);

    ChannelWavFiles() = default;

    // Creates the four files, each holding the 44-byte header with both
    // sizes 0. They take their names together or not at all: with
    // KeepExisting a taken name (another recording's WAV file, a link) fails
    // and nothing is created; ReplaceExisting (the user agreed to replace the
    // recording) replaces files of those names, never what a link points to.
    // On failure none stays open.
    Status create(const std::string& recordingPath, ReplacePolicy policy);

    // Appends a data record's 512 sample bytes of each channel to its file
    // (field 2 to channel 1's file, field 1 to channel 2's, fields 3 and 4 to
    // channels 3 and 4), then updates the size fields. When a write fails
    // (a full disk), all four files are cut back to what they held before,
    // so the channels always agree.
    Status appendBlock(const RecordingRecord& block) { return appendSamples(block, kBlockLength); }
    // As appendBlock, the block's first count samples only (an unfinished
    // block at the end of a recording).
    Status appendSamples(const RecordingRecord& block, int count);

    // Takes the block appended last out of the four files again (its record
    // could not be written).
    void takeBackLastBlock();

    // Writes the final sizes (file length - 8 at offset 4, file length - 44
    // at offset 40) and closes the four files.
    Status finish();

    bool isOpen() const { return files_[0].fd.valid(); }
    // What became of each file someone deleted or moved while it was
    // written (see MovedAwayText).
    std::vector<std::string> movedAway() const;
    const std::string& path(int channel) const { return files_[channel - 1].path; }

  private:
    struct File {
        std::string path;
        UniqueFd fd;
        int64_t length = 0;
    };
    void closeAll();
    void cutBackTo(const std::array<int64_t, kChannelCount>& lengths);

    std::array<File, kChannelCount> files_;
    std::array<int64_t, kChannelCount> lengthsBeforeLastBlock_{};
};

}  // namespace virelo
