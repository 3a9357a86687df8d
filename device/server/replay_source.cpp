/*
 * Serves the samples of a recording one by one, starting over when the file ends. Open() checks
 * the file step by step and hands out a source only with its first data record already loaded.
 * From then on next() walks through the record in memory and calls loadRecord() when that one is
 * used up. A failed load leaves the place in the file unchanged, so the following read tries the
 * same record again.
 */
#include "device/server/replay_source.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "device/vx310d_api.h"

#include "device/server/server_log.h"
#include "recording/recording_probe.h"

namespace vx310 {

std::unique_ptr<ReplaySource> ReplaySource::Open(const std::string& path, std::string* reason,
                                                 int32_t* problem) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        *reason = std::strerror(errno);
        *problem = kProblemSourceFileMissing;
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        *reason = "it is not a plain file";
        *problem = kProblemSourceNotAFile;
        return nullptr;
    }
    // The constructor is private, which std::make_unique could not reach.
    std::unique_ptr<ReplaySource> source(new ReplaySource());
    virelo::Status status = source->file_.openForReading(path);
    if (!status.ok()) {
        *reason = std::strerror(status.systemError());
        *problem = kProblemSourceFileMissing;
        return nullptr;
    }
    virelo::RecordingRecord header;
    // Record 1 is the header and the data starts at record 2, hence the two different minimum
    // counts here and below.
    if (source->file_.countRecords() < 1 || !source->file_.readRecord(1, header).ok() ||
        !virelo::CheckRecordingHeader(header, path).ok()) {
        *reason = "it is not a recording";
        *problem = kProblemSourceNotARecording;
        return nullptr;
    }
    if (source->file_.countRecords() < 2 || !source->loadRecord(2)) {
        *reason = "it holds no data record";
        *problem = kProblemSourceFileEmpty;
        return nullptr;
    }
    source->position_ = 0;
    return source;
}

std::optional<ChannelValues> ReplaySource::next(double /*seconds*/) {
    // position_ counts from 1 and names the sample served last, so the block length means the
    // record is used up. With 3 records, the one after record 3 would be 4, which is past the end,
    // and replay goes back to 2.
    if (position_ == virelo::kBlockLength) {
        int64_t following = recordNumber_ + 1;
        if (following > file_.countRecords())
            following = 2;
        if (!loadRecord(following))
            return std::nullopt;  // nothing to serve until the file reads again
    }
    ++position_;
    for (int channel = 1; channel <= virelo::kChannelCount; ++channel) {
        last_[static_cast<size_t>(channel - 1)] = virelo::GetSample(record_, channel, position_);
    }
    return last_;
}

// The number and position move only on success. After a failure position_ still stands at the
// block length, so next() comes back here before it touches record_.
bool ReplaySource::loadRecord(int64_t number) {
    virelo::Status status = file_.readRecord(number, record_);
    if (!status.ok()) {
        // The file shrank or vanished under us: nothing to serve, and try
        // again at the next read.
        if (!failing_) {
            ServerLog("replay of %s: cannot read record %lld; no samples until it reads again",
                      file_.path().c_str(), static_cast<long long>(number));
        }
        failing_ = true;
        return false;
    }
    if (failing_)
        ServerLog("replay of %s: reading again", file_.path().c_str());
    failing_ = false;
    recordNumber_ = number;
    position_ = 0;
    return true;
}

std::string ReplaySource::describe() const {
    return "replay:" + file_.path();
}

}  // namespace vx310
