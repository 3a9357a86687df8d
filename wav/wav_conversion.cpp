#include "wav/wav_conversion.h"

#include <algorithm>
#include <cerrno>

#include "recording/recording_file.h"
#include "recording/recording_path.h"
#include "recording/recording_record.h"
#include "recording/wav_header.h"

namespace virelo {
namespace {

// Records read at a time: 2 MiB in, 256 KiB out to each file.
constexpr int64_t kRecordsPerRead = 512;

}  // namespace

Result<WavOutputNames> WavOutputNamesFor(const std::string& recordingPath) {
    Result<std::string> stem = PathLessExtension(recordingPath);
    if (!stem)
        return stem.status();
    return WavOutputNames{stem.value() + "_Increspatura.wav", stem.value() + "_Marea.wav"};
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
    output.length = 0;
    output.buffer.clear();
    if (Status status = output.file.create(finalPath); !status.ok())
        return status;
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
    Status status = WriteAllAt(output.file.fd(), output.buffer.data(), output.buffer.size(),
                               output.length, output.file.finalPath());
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
    if (Status status = writeSizes(increspatura_); !status.ok())
        return fail(status);
    if (Status status = writeSizes(marea_); !status.ok())
        return fail(status);
    recording_.reset();
    running_ = false;
    OutputFile* const outputs[] = {&increspatura_.file, &marea_.file};
    if (Status status = OutputFile::PublishTogether(outputs, ReplacePolicy::ReplaceExisting);
        !status.ok()) {
        return fail(status);
    }
    increspatura_.file.discard();  // closes; the published files stay
    marea_.file.discard();
    return {};
}

Status WavConversion::writeSizes(Output& output) {
    return WriteWavSizes(output.file.fd(), output.length, output.file.finalPath());
}

Status WavConversion::fail(Status status) {
    abandon();
    return status;
}

void WavConversion::abandon() {
    running_ = false;
    recording_.reset();
    for (Output* output : {&increspatura_, &marea_}) {
        output->file.discard();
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
