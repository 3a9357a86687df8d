#include "wav/wav_conversion.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "recording/recording_file.h"
#include "recording/recording_path.h"
#include "recording/recording_record.h"
#include "recording/wav_header.h"

namespace virelo {
namespace {

// Records read at a time: 2 MiB in, 256 KiB out to each file.
constexpr int64_t kRecordsPerRead = 512;

// "<folder>/.<name>.<pid>.<n>.part" beside finalPath.
std::string TemporaryName(const std::string& finalPath, int attempt) {
    size_t slash = finalPath.rfind('/');
    std::string folder = slash == std::string::npos ? "" : finalPath.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    return folder + "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) +
           ".part";
}

}  // namespace

WavOutputNames WavOutputNamesFor(const std::string& recordingPath) {
    std::string stem = DropLastCharacters(recordingPath, 4);
    return {stem + "_Increspatura.wav", stem + "_Marea.wav"};
}

std::string ConversionCompleteMessage(const WavOutputNames& outputs) {
    return "Registrazione file wav completa: output wav files => \r\n" + outputs.increspatura +
           "\r\n" + outputs.marea;
}

WavConversion::~WavConversion() {
    abandon();
}

Status WavConversion::begin(const WavOutputNames& outputs, const std::string& recordingPath) {
    abandon();
    recordingPath_ = recordingPath;
    if (Status status = OpenForReading(recordingPath, recording_); !status.ok()) {
        return Status::Failure("Impossibile aprire la registrazione " + recordingPath + ": " +
                                   SystemErrorText(status.systemError()),
                               status.systemError());
    }
    int64_t size = FileSize(recording_.get());
    if (size < 0)
        return fail(ReadFailure(recordingPath, errno));
    lastRecord_ = WholeRecords(size);
    nextRecord_ = 2;
    running_ = true;
    if (Status status = createOutput(increspatura_, outputs.increspatura); !status.ok()) {
        return fail(status);
    }
    if (Status status = createOutput(marea_, outputs.marea); !status.ok()) {
        return fail(status);
    }
    return {};
}

Status WavConversion::createOutput(Output& output, const std::string& finalPath) {
    output.finalPath = finalPath;
    output.length = 0;
    output.buffer.clear();
    for (int attempt = 0;; ++attempt) {
        std::string name = TemporaryName(finalPath, attempt);
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            output.fd = UniqueFd(fd);
            output.temporaryPath = name;
            break;
        }
        if (errno != EEXIST || attempt >= 100)
            return CreateFailure(finalPath, errno);
    }
    const WavHeader header = MakeWavHeader(0, 0);
    output.buffer.assign(header.begin(), header.end());
    return {};
}

Status WavConversion::step(int64_t maxRecords) {
    if (!running_)
        return Status::Failure("Nessuna conversione in corso");
    int64_t toDo = std::min(maxRecords, lastRecord_ - nextRecord_ + 1);
    while (toDo > 0) {
        const int64_t count = std::min(toDo, kRecordsPerRead);
        readBuffer_.resize(static_cast<size_t>(count * kRecordSize));
        Status status = ReadAllAt(recording_.get(), readBuffer_.data(), readBuffer_.size(),
                                  RecordOffset(nextRecord_), recordingPath_);
        if (!status.ok())
            return fail(status);

        for (int64_t r = 0; r < count; ++r) {
            const uint8_t* record = readBuffer_.data() + r * kRecordSize;
            const uint8_t* ripple = record + (FieldOfChannel(1) - 1) * kFieldSize;
            const uint8_t* tide = record + (FieldOfChannel(2) - 1) * kFieldSize;
            increspatura_.buffer.insert(increspatura_.buffer.end(), ripple, ripple + kBlockLength);
            marea_.buffer.insert(marea_.buffer.end(), tide, tide + kBlockLength);
        }
        if (status = writeOut(increspatura_); !status.ok())
            return fail(status);
        if (status = writeOut(marea_); !status.ok())
            return fail(status);
        nextRecord_ += count;
        toDo -= count;
    }
    return {};
}

Status WavConversion::writeOut(Output& output) {
    Status status = WriteAllAt(output.fd.get(), output.buffer.data(), output.buffer.size(),
                               output.length, output.finalPath);
    if (status.ok())
        output.length += static_cast<int64_t>(output.buffer.size());
    output.buffer.clear();
    return status;
}

Status WavConversion::finish() {
    if (!running_)
        return Status::Failure("Nessuna conversione in corso");
    if (Status status = step(lastRecord_); !status.ok())
        return status;
    if (Status status = writeOut(increspatura_); !status.ok())
        return fail(status);
    if (Status status = writeOut(marea_); !status.ok())
        return fail(status);
    if (Status status = closeOutput(increspatura_); !status.ok())
        return fail(status);
    if (Status status = closeOutput(marea_); !status.ok())
        return fail(status);
    recording_.reset();
    running_ = false;
    for (Output* output : {&increspatura_, &marea_}) {
        if (std::rename(output->temporaryPath.c_str(), output->finalPath.c_str()) != 0) {
            Status status = CreateFailure(output->finalPath, errno);
            abandon();
            return status;
        }
        output->temporaryPath.clear();
    }
    return {};
}

Status WavConversion::closeOutput(Output& output) {
    Status status = WriteWavSizes(output.fd.get(), output.length, output.finalPath);
    int closeError = output.fd.reset();
    if (status.ok() && closeError != 0)
        status = WriteFailure(output.finalPath, closeError);
    return status;
}

Status WavConversion::fail(Status status) {
    abandon();
    return status;
}

void WavConversion::abandon() {
    running_ = false;
    recording_.reset();
    for (Output* output : {&increspatura_, &marea_}) {
        output->fd.reset();
        if (!output->temporaryPath.empty())
            ::unlink(output->temporaryPath.c_str());
        output->temporaryPath.clear();
        output->buffer.clear();
        output->buffer.shrink_to_fit();
        output->length = 0;
    }
    readBuffer_.clear();
    readBuffer_.shrink_to_fit();
}

Status CreateRIFF(const std::string& increspaturaPath, const std::string& mareaPath,
                  const std::string& recordingPath) {
    WavConversion conversion;
    Status status = conversion.begin({increspaturaPath, mareaPath}, recordingPath);
    if (!status.ok())
        return status;
    return conversion.finish();
}

}  // namespace virelo
