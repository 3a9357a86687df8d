/*
 * Splits a recording into two WAV files, one for each channel. begin checks the recording and
 * prepares both outputs with a provisional header, step moves whole records across, and finish
 * converts what is left, adds the tail, writes the sizes and publishes the two files together.
 * Each output gathers bytes in its buffer, where filled counts those waiting and length those
 * already in the file. A failure after the recording is opened goes through fail, which drops
 * everything, so a new begin is needed after it.
 */
#include "wav/wav_conversion.h"

#include <sys/uio.h>

#include <algorithm>
#include <cerrno>

#include "recording/recording_file.h"
#include "recording/recording_path.h"
#include "recording/recording_probe.h"
#include "recording/recording_record.h"
#include "recording/recording_tail.h"
#include "recording/wav_header.h"

namespace virelo {
namespace {

// Records read at a time: about 1 MB in, 120 KiB out to each file, in one
// scattered read of at most four pieces per record and one more (the
// operating system takes at most 1024 pieces).
constexpr int64_t kRecordsPerRead = 240;
// A record alone makes five pieces: scrap, samples, scrap, samples, scrap. Its last scrap joins
// the first of the next record, which leaves four per record and one more: 240 * 4 + 1 = 961.
constexpr int kPiecesPerRecord = 4;
static_assert(kRecordsPerRead * kPiecesPerRecord + 1 <= 1024);

// Where each channel's 512 characters lie in a record.
constexpr size_t kSamplesPerRecord = kBlockLength;

}  // namespace

// Both names keep the recording's path without its extension: the stem "prova" gives
// "prova_Increspatura.wav" and "prova_Marea.wav".
Result<WavOutputNames> WavOutputNamesFor(const std::string& recordingPath) {
    Result<std::string> stem = PathLessExtension(recordingPath);
    if (!stem)
        return stem.status();
    return WavOutputNames{stem.value() + "_Increspatura.wav", stem.value() + "_Marea.wav"};
}

std::string ConversionCompleteMessage(const WavOutputNames& outputs) {
    return "Registrazione file wav completa: output wav files => \r\n" + outputs.ripple + "\r\n" +
           outputs.tide;
}

WavConversion::~WavConversion() {
    abandon();
}

Status WavConversion::begin(const WavOutputNames& outputs, const std::string& recordingPath) {
    // Begins from a clean state: a conversion still under way on this object is dropped, with its
    // outputs.
    abandon();
    recordingPath_ = recordingPath;
    Result<UniqueFd> opened = OpenForReading(recordingPath);
    if (!opened.ok()) {
        const int error = opened.status().systemError();
        return Status::Failure(
            "Impossibile aprire la registrazione " + recordingPath + ": " + SystemErrorText(error),
            error);
    }
    recording_ = std::move(opened.value());
    int64_t size = FileSize(recording_.get());
    if (size < 0)
        return fail(ReadFailure(recordingPath, errno));
    lastRecord_ = WholeRecords(size);
    // Only a recording is converted: its header says it is one.
    if (lastRecord_ < 1) {
        return fail(Status::Failure("Il file " + recordingPath +
                                    " non è una registrazione: è più corto di un record di "
                                    "intestazione"));
    }
    RecordingRecord header;
    if (Status read =
            ReadAllAt(recording_.get(), header.bytes.data(), header.bytes.size(), 0, recordingPath);
        !read.ok())
        return fail(read);
    if (Status recording = CheckRecordingHeader(header, recordingPath); !recording.ok())
        return fail(recording);
    auto tail = ReadRecordingTail(recordingPath, lastRecord_);
    if (!tail)
        return fail(tail.status());
    tail_ = tail.value();
    // Records are numbered from 1 and the first is the header just checked, so the samples start
    // at record 2.
    nextRecord_ = 2;
    running_ = true;
    if (Status status = createOutput(ripple_, outputs.ripple); !status.ok()) {
        return fail(status);
    }
    if (Status status = createOutput(tide_, outputs.tide); !status.ok()) {
        return fail(status);
    }
    return {};
}

Status WavConversion::createOutput(Output& output, const std::string& finalPath) {
    output.length = 0;
    output.filled = 0;
    if (Status status = output.file.create(finalPath); !status.ok())
        return status;
    // Room for the header and one read's samples, made once.
    output.buffer.resize(kWavHeaderSize + kRecordsPerRead * kSamplesPerRecord);
    // The sizes are not known yet, so the header holds zeros until writeSizes fills them in at the
    // end.
    const WavHeader header = MakeWavHeader(0, 0);
    std::copy(header.begin(), header.end(), output.buffer.begin());
    // The header waits in the buffer and goes out with the first samples, or from finish when the
    // recording has no whole record of samples.
    output.filled = header.size();
    return {};
}

bool WavConversion::readScattered(int64_t count) {
    // Each record's two blocks of samples go straight to their outputs'
    // buffers, the rest of it to a scrap buffer: one read for the whole run
    // of records, and no copy afterwards.
    const size_t rippleAt = static_cast<size_t>((FieldOfChannel(1) - 1) * kFieldSize);
    const size_t tideAt = static_cast<size_t>((FieldOfChannel(2) - 1) * kFieldSize);
    // The pieces must follow the order of the bytes in the file, whichever channel comes first in
    // a record.
    Output& first = rippleAt < tideAt ? ripple_ : tide_;
    Output& second = rippleAt < tideAt ? tide_ : ripple_;
    const size_t firstAt = std::min(rippleAt, tideAt), secondAt = std::max(rippleAt, tideAt);
    // Blocks that overlap or pass the end of the record cannot be described as pieces in order;
    // step then reads the plain way.
    if (firstAt + kSamplesPerRecord > secondAt || secondAt + kSamplesPerRecord > kRecordSize)
        return false;
    // One record's size is enough for all scrap pieces, which share this memory and overwrite each
    // other. Even a joined piece, the end of one record and the start of the next, is shorter than
    // a record by at least the two sample blocks.
    scrap_.resize(kRecordSize);
    pieces_.clear();
    size_t total = 0;
    auto samplesTo = [&](Output& output, int64_t r) {
        // Places the block behind what already waits: with only the header in the buffer, r = 3
        // lands at kWavHeaderSize + 3 * 512.
        pieces_.push_back(
            iovec{output.buffer.data() + output.filled + static_cast<size_t>(r) * kSamplesPerRecord,
                  kSamplesPerRecord});
        total += kSamplesPerRecord;
    };
    // Bytes nobody keeps; a piece of scrap right after another joins it.
    bool lastIsScrap = false;
    auto scrap = [&](size_t length) {
        if (length == 0)
            return;
        if (lastIsScrap) {
            pieces_.back().iov_len += length;
        } else {
            pieces_.push_back(iovec{scrap_.data(), length});
        }
        total += length;
        lastIsScrap = true;
    };
    for (int64_t r = 0; r < count; ++r) {
        scrap(firstAt);
        samplesTo(first, r);
        // Samples break the run of scrap; without this reset the next scrap would lengthen the
        // samples' piece and write past its block.
        lastIsScrap = false;
        scrap(secondAt - firstAt - kSamplesPerRecord);
        samplesTo(second, r);
        lastIsScrap = false;
        scrap(kRecordSize - secondAt - kSamplesPerRecord);
    }
    for (;;) {
        // The pieces are filled in order from one file offset, and filled is left alone here, so a
        // failed or short read leaves nothing counted.
        const ssize_t got = ::preadv(recording_.get(), pieces_.data(),
                                     static_cast<int>(pieces_.size()), RecordOffset(nextRecord_));
        if (got < 0 && errno == EINTR)
            continue;
        // Anything else than the whole run (an error, a shorter file, a
        // read cut short) goes the plain way, which says what went wrong.
        return got == static_cast<ssize_t>(total);
    }
}

Status WavConversion::step(int64_t maxRecords) {
    if (!running_)
        return Status::Failure("Nessuna conversione in corso");
    // Counts both ends: with lastRecord_ 500 and nextRecord_ 2 there are 499 records left, read as
    // 240, 240 and 19 if maxRecords allows. After the last record this is 0 and the call does
    // nothing.
    int64_t toDo = std::min(maxRecords, lastRecord_ - nextRecord_ + 1);
    while (toDo > 0) {
        const int64_t count = std::min(toDo, kRecordsPerRead);
        if (!readScattered(count)) {
            // A plain read of the whole records, then the samples copied out.
            readBuffer_.resize(static_cast<size_t>(count * kRecordSize));
            Status status = ReadAllAt(recording_.get(), readBuffer_.data(), readBuffer_.size(),
                                      RecordOffset(nextRecord_), recordingPath_);
            if (!status.ok())
                return fail(status);
            for (int64_t r = 0; r < count; ++r) {
                const uint8_t* record = readBuffer_.data() + r * kRecordSize;
                const uint8_t* ripple = record + (FieldOfChannel(1) - 1) * kFieldSize;
                const uint8_t* tide = record + (FieldOfChannel(2) - 1) * kFieldSize;
                const size_t offset = static_cast<size_t>(r) * kSamplesPerRecord;
                // Goes to the same places the scattered read aimed at, so whatever that one left
                // there is overwritten.
                std::copy(ripple, ripple + kSamplesPerRecord,
                          ripple_.buffer.begin() + ripple_.filled + offset);
                std::copy(tide, tide + kSamplesPerRecord,
                          tide_.buffer.begin() + tide_.filled + offset);
            }
        }
        const size_t added = static_cast<size_t>(count) * kSamplesPerRecord;
        // Advanced only now, once the samples are in place by either way.
        ripple_.filled += added;
        tide_.filled += added;
        // Emptying both buffers on each pass keeps room for the next one, as they hold the header
        // and one read at most.
        if (Status status = writeOut(ripple_); !status.ok())
            return fail(status);
        if (Status status = writeOut(tide_); !status.ok())
            return fail(status);
        nextRecord_ += count;
        toDo -= count;
    }
    return {};
}

// The samples of the unfinished last block, kept beside the recording.
void WavConversion::appendTail() {
    const auto samples = static_cast<size_t>(tail_->samples);
    // Channel 1 is the ripple and channel 2 the tide, as in step.
    for (auto [output, channel] : {std::pair{&ripple_, 1}, std::pair{&tide_, 2}}) {
        BlockBytes block = ChannelBlock(tail_->record, channel);
        std::copy(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(samples),
                  output->buffer.begin() + static_cast<std::ptrdiff_t>(output->filled));
        output->filled += samples;
    }
}

// Writes the waiting bytes at offset length, the end of what the file already holds. filled
// returns to 0 even on failure, which is why callers must give up the conversion then and not try
// again.
Status WavConversion::writeOut(Output& output) {
    Status status = WriteAllAt(output.file.fd(), output.buffer.data(), output.filled, output.length,
                               output.file.finalPath());
    if (status.ok())
        output.length += static_cast<int64_t>(output.filled);
    output.filled = 0;
    return status;
}

Status WavConversion::finish() {
    if (!running_)
        return Status::Failure("Nessuna conversione in corso");
    // lastRecord_ is more than the records that can remain, so this converts all of them; after a
    // run of slices it may find none left.
    if (Status status = step(lastRecord_); !status.ok())
        return status;
    if (tail_)
        appendTail();
    // Writes the tail's samples, and also the header if no pass of step has written it.
    if (Status status = writeOut(ripple_); !status.ok())
        return fail(status);
    if (Status status = writeOut(tide_); !status.ok())
        return fail(status);
    // Must follow the last writeOut, since length is final only then: two records of samples and a
    // tail of 100 make kWavHeaderSize + 1124 bytes.
    if (Status status = writeSizes(ripple_); !status.ok())
        return fail(status);
    if (Status status = writeSizes(tide_); !status.ok())
        return fail(status);
    recording_.reset();
    running_ = false;
    OutputFile* const outputs[] = {&ripple_.file, &tide_.file};
    // Both files are published in one call, after all their bytes and sizes are written, so a
    // failure in earlier steps leaves the final names untouched.
    if (Status status = OutputFile::PublishTogether(outputs, ReplacePolicy::ReplaceExisting);
        !status.ok()) {
        return fail(status);
    }
    ripple_.file.discard();  // closes; the published files stay
    tide_.file.discard();
    return {};
}

Status WavConversion::writeSizes(Output& output) {
    return WriteWavSizes(output.file.fd(), output.length, output.file.finalPath());
}

Status WavConversion::fail(Status status) {
    abandon();
    return status;
}

// Can be called in any state, also twice or before begin. Clearing alone would keep the vectors'
// memory, so shrink_to_fit asks for it to be released.
void WavConversion::abandon() {
    running_ = false;
    recording_.reset();
    for (Output* output : {&ripple_, &tide_}) {
        output->file.discard();
        output->buffer.clear();
        output->buffer.shrink_to_fit();
        output->length = 0;
        output->filled = 0;
    }
    readBuffer_.clear();
    readBuffer_.shrink_to_fit();
    scrap_.clear();
    scrap_.shrink_to_fit();
    pieces_.clear();
    pieces_.shrink_to_fit();
}

// Converts in one blocking call: finish does all the steps itself, and on an early return the
// destructor cleans up.
Status CreateRIFF(const std::string& ripplePath, const std::string& tidePath,
                  const std::string& recordingPath) {
    WavConversion conversion;
    Status status = conversion.begin({ripplePath, tidePath}, recordingPath);
    if (!status.ok())
        return status;
    return conversion.finish();
}

}  // namespace virelo
