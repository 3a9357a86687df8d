/*
 * Keeps four WAV files, one per channel, in step with a recording. create() prepares all four and
 * publishes them together, appendSamples() then extends each by the same count, and finish()
 * writes the last sizes and closes them. The length kept for each file is both where its next
 * samples go and what its header is written from, so a cut must bring length, file and header back
 * together.
 */
#include "recording/channel_wav_files.h"

#include "recording/file_whereabouts.h"

#include <cerrno>

#include "recording/output_file.h"
#include "recording/recording_path.h"
#include "recording/wav_header.h"

namespace virelo {

Result<std::array<std::string, kChannelCount>> ChannelWavFiles::NamesFor(
    const std::string& recordingPath) {
    Result<std::string> stem = PathLessExtension(recordingPath);
    if (!stem)
        return stem.status();
    const std::string& s = stem.value();
    return std::array<std::string, kChannelCount>{s + "_Increspatura_ch1.wav", s + "_Marea_ch2.wav",
                                                  s + "_Increspatura_ch3.wav",
                                                  s + "_Marea_ch4.wav"};
}

Status ChannelWavFiles::create(const std::string& recordingPath, ReplacePolicy policy) {
    closeAll();
    auto names = NamesFor(recordingPath);
    if (!names)
        return names.status();
    // Sizes of 0 describe a file without samples, so the files are valid WAV files before the
    // first block arrives.
    const WavHeader header = MakeWavHeader(0, 0);
    std::array<OutputFile, kChannelCount> outputs;
    std::array<OutputFile*, kChannelCount> pointers{};
    for (size_t i = 0; i < outputs.size(); ++i) {
        const std::string& name = names.value()[i];
        Status status = outputs[i].create(name);
        if (status.ok())
            status = WriteAllAt(outputs[i].fd(), header.data(), header.size(), 0, name);
        if (!status.ok())
            return status;  // the temporary files go with the outputs
        pointers[i] = &outputs[i];
    }
    if (Status status = OutputFile::PublishTogether(pointers, policy); !status.ok())
        return status;
    // The members are filled only once all four names are taken, so a failure above leaves the
    // object closed. Length starts at the header's 44 bytes, which puts the first samples right
    // behind it.
    for (size_t i = 0; i < files_.size(); ++i) {
        files_[i].path = names.value()[i];
        files_[i].fd = outputs[i].releaseFd();
        files_[i].length = static_cast<int64_t>(header.size());
    }
    return {};
}

// count must lie within the block, 0 to 512. With 512, a new file grows from 44 to 556 bytes.
Status ChannelWavFiles::appendSamples(const RecordingRecord& block, int count) {
    if (!isOpen())
        return Status::Failure("I file WAV della registrazione non sono aperti");
    std::array<int64_t, kChannelCount> before{};
    for (size_t i = 0; i < files_.size(); ++i)
        before[i] = files_[i].length;
    // The samples of all four, then the four size fields: the moment in
    // which a header does not cover its file's data is as short as it can be.
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        File& file = files_[static_cast<size_t>(channel - 1)];
        BlockBytes samples = ChannelBlock(block, channel);
        const auto size = static_cast<size_t>(count);
        Status status = WriteAllAt(file.fd.get(), samples.data(), size, file.length, file.path);
        if (!status.ok()) {
            cutBackTo(before);
            return status;
        }
        file.length += static_cast<int64_t>(size);
    }
    for (File& file : files_) {
        if (Status status = WriteWavSizes(file.fd.get(), file.length, file.path); !status.ok()) {
            cutBackTo(before);
            return status;
        }
    }
    // Set only after samples and sizes are all written. One block can be taken back, and only
    // right after an append that succeeded: after a failed one, these lengths still belong to the
    // block before.
    lengthsBeforeLastBlock_ = before;
    return {};
}

void ChannelWavFiles::takeBackLastBlock() {
    if (isOpen())
        cutBackTo(lengthsBeforeLastBlock_);
}

// Shrinking a file and rewriting bytes inside it need no new space on the
// disk, so this works on a full disk too.
void ChannelWavFiles::cutBackTo(const std::array<int64_t, kChannelCount>& lengths) {
    // Each file is handled even if another fails. The length changes only when the cut worked, so
    // the header is written for the length still kept here.
    for (size_t i = 0; i < files_.size(); ++i) {
        File& file = files_[i];
        if (TruncateTo(file.fd.get(), lengths[i]) == 0)
            file.length = lengths[i];
        [[maybe_unused]] Status ignored = WriteWavSizes(file.fd.get(), file.length, file.path);
    }
}

Status ChannelWavFiles::finish() {
    if (!isOpen())
        return Status::Failure("I file WAV della registrazione non sono aperti");
    // A failure in one file does not stop the others from being completed and closed; the first
    // failure is the one returned.
    Status first;
    for (File& file : files_) {
        // The final size comes from the file itself, not from the length counted here.
        int64_t length = FileSize(file.fd.get());
        Status status = length < 0 ? WriteFailure(file.path, errno)
                                   : WriteWavSizes(file.fd.get(), length, file.path);
        // Closing can report a write error that no earlier call showed, so its result counts too
        // unless this file has failed already.
        int closeError = file.fd.reset();
        if (status.ok() && closeError != 0)
            status = WriteFailure(file.path, closeError);
        if (!status.ok() && first.ok())
            first = status;
    }
    closeAll();
    return first;
}

// The paths are left in place, so path() still answers after the files are closed.
void ChannelWavFiles::closeAll() {
    for (File& file : files_) {
        file.fd.reset();
        file.length = 0;
    }
}

std::vector<std::string> ChannelWavFiles::movedAway() const {
    std::vector<std::string> texts;
    for (const File& file : files_) {
        if (!file.fd.valid())
            continue;
        if (std::optional<std::string> text = MovedAwayText(file.fd.get(), file.path))
            texts.push_back(*text);
    }
    return texts;
}

}  // namespace virelo
