#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/status.h"
#include "recording/channel_wav_files.h"
#include "recording/recording_file.h"
#include "recording/recording_header.h"
#include "recording/recording_record.h"
#include "recording/recording_tail.h"

namespace virelo {

// The file side of the recorder: writes the header, then each complete
// block (gathered by a BlockAssembler) as the next data record, and keeps
// the number of the last record written.
class RecordingWriter {
  public:
    RecordingWriter() = default;

    // Creates the file at path with its header record: the comment (UTF-8,
    // cut to 100 characters), the settings text with the start time,
    // "channel 3 " and "channel 4 ". The file takes its name only once the
    // header is in it: a start that fails leaves no file behind, and an
    // existing file of that name is replaced only with ReplaceExisting (what
    // the user confirmed), never written through a link. The record counter
    // becomes 1.
    Status start(const std::string& path, ReplacePolicy policy, std::string_view commentUtf8,
                 const RecordingSettings& settings, const LocalDateTime& now);

    // Writes the header again with start as the recording's start time (the
    // moment its first sample's clock began, which may come after start()).
    Status restampStart(const LocalDateTime& start);

    // Writes a complete block (its four sample fields) as record
    // recordCounter() + 1: stamps it with the mark flag and the time of its
    // last sample, writes it, then appends it to wavFiles (when not null).
    // A failed write of the block (to the WAV files or to the recording)
    // takes it out of every file again, so that the recording ends with its
    // last whole record and the WAV files hold the samples of the records
    // kept; the record counter stays as it was.
    Status writeBlock(const RecordingRecord& samples, bool marked,
                      const LocalDateTime& lastSampleTime, ChannelWavFiles* wavFiles);

    // Keeps the first `count` samples (1..511) of an unfinished block
    // beside the recording (see RecordingTail), stamped like a record, then
    // appends them to wavFiles (when not null); a failure of the WAV files
    // takes the tail away again.
    Status writeTail(const RecordingRecord& samples, int count, bool marked,
                     const LocalDateTime& lastSampleTime, ChannelWavFiles* wavFiles);

    // The last record written: 1 after the header, 0 before any start.
    int64_t recordCounter() const { return recordCounter_; }

    // Closes the file.
    void stop();

    // Closes the file and removes it, when it holds nothing but the header
    // this writer wrote and its name still leads to it: a recording that is
    // given up before it began leaves no file that blocks its name.
    void discard();

    bool isRecording() const { return file_.isOpen(); }
    // What became of the file when someone deleted or moved it while it was
    // written (see MovedAwayText); nothing while it is in its place.
    std::optional<std::string> movedAway() const;
    const std::string& path() const { return file_.path(); }
    const RecordingRecord& header() const { return header_; }

  private:
    RecordingFile file_;
    RecordingRecord header_;
    std::string comment_;
    RecordingSettings settings_;
    int64_t recordCounter_ = 0;
};

}  // namespace virelo
