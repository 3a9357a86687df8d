#pragma once

#include <memory>
#include <string>

#include "device/server/frame_source.h"
#include "recording/recording_file.h"
#include "recording/recording_record.h"

namespace vx310 {

// Replays a recording file as if it were live: each read serves the next
// sample of each channel (the stored bytes), from sample 1 of record 2 to
// the last sample of the last whole record, then from record 2 again.
// Records are read one at a time as they are needed.
class ReplaySource final : public FrameSource {
  public:
    // Opens the recording. A file that cannot be opened, that is not a plain
    // file or that holds no data record gives nothing, with the reason in
    // *reason and its DeviceProblem code in *problem.
    static std::unique_ptr<ReplaySource> Open(const std::string& path, std::string* reason,
                                              int32_t* problem);

    std::optional<ChannelValues> next(double seconds) override;
    std::string describe() const override;

  private:
    ReplaySource() = default;
    bool loadRecord(int64_t number);

    virelo::RecordingFile file_;
    virelo::RecordingRecord record_;
    int64_t recordNumber_ = 1;             // the record in record_
    int position_ = virelo::kBlockLength;  // the last sample served from record_
    ChannelValues last_{128, 128, 128, 128};
    bool failing_ = false;
};

}  // namespace vx310
