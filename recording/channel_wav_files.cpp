#include "recording/channel_wav_files.h"

#include <cerrno>

#include "recording/recording_path.h"
#include "recording/wav_header.h"

namespace virelo {

std::array<std::string, kChannelCount> ChannelWavFiles::NamesFor(const std::string& recordingPath) {
    std::string stem = DropLastCharacters(recordingPath, 4);
    return {stem + "_Increspatura_ch1.wav", stem + "_Marea_ch2.wav", stem + "_Increspatura_ch3.wav",
            stem + "_Marea_ch4.wav"};
}

Status ChannelWavFiles::create(const std::string& recordingPath) {
    closeAll();
    const auto names = NamesFor(recordingPath);
    const WavHeader header = MakeWavHeader(0, 0);
    for (size_t i = 0; i < files_.size(); ++i) {
        File& file = files_[i];
        file.path = names[i];
        Status status = CreateOrReplace(file.path, file.fd);
        if (status.ok()) {
            status = WriteAllAt(file.fd.get(), header.data(), header.size(), 0, file.path);
        }
        if (!status.ok()) {
            closeAll();
            return status;
        }
        file.length = static_cast<int64_t>(header.size());
    }
    return {};
}

Status ChannelWavFiles::appendBlock(const RecordingRecord& block) {
    if (!isOpen())
        return Status::Failure("I file WAV della registrazione non sono aperti");
    Status first;
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        File& file = files_[static_cast<size_t>(channel - 1)];
        BlockBytes samples = ChannelBlock(block, channel);
        Status status =
            WriteAllAt(file.fd.get(), samples.data(), samples.size(), file.length, file.path);
        if (status.ok()) {
            file.length += static_cast<int64_t>(samples.size());
            status = WriteWavSizes(file.fd.get(), file.length, file.path);
        }
        if (!status.ok() && first.ok())
            first = status;
    }
    return first;
}

Status ChannelWavFiles::finish() {
    if (!isOpen())
        return Status::Failure("I file WAV della registrazione non sono aperti");
    Status first;
    for (File& file : files_) {
        int64_t length = FileSize(file.fd.get());
        Status status = length < 0 ? WriteFailure(file.path, errno)
                                   : WriteWavSizes(file.fd.get(), length, file.path);
        int closeError = file.fd.reset();
        if (status.ok() && closeError != 0)
            status = WriteFailure(file.path, closeError);
        if (!status.ok() && first.ok())
            first = status;
    }
    closeAll();
    return first;
}

void ChannelWavFiles::closeAll() {
    for (File& file : files_) {
        file.fd.reset();
        file.length = 0;
    }
}

}  // namespace virelo
