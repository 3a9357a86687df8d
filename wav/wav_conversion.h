#pragma once

#include <sys/uio.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/status.h"
#include "recording/file_io.h"
#include "recording/output_file.h"
#include "recording/recording_tail.h"

namespace virelo {

// The two files a recording is converted into.
struct WavOutputNames {
    std::string ripple;  // channel 1, the ripples
    std::string tide;    // channel 2, the tide
};

// The recording path less the last four characters of its file name (the
// ".txt"), followed by "_Increspatura.wav" and "_Marea.wav"; the four
// characters go even when the name has no such extension. A file name of
// four characters or fewer is refused: the outputs stay in the recording's
// folder.
Result<WavOutputNames> WavOutputNamesFor(const std::string& recordingPath);

// "Registrazione file wav completa: output wav files => " CRLF increspatura
// path CRLF marea path.
std::string ConversionCompleteMessage(const WavOutputNames& outputs);

// Converts a recording into two 8-bit mono WAV files at 8000 samples per
// second: characters 1 to 512 of field 2 of every data record (records 2 to
// the last whole one) to the increspatura file, of field 1 to the marea
// file, each stored byte one sample. The work can be done in slices, so
// that a window stays responsive:
//
//     WavConversion conversion;
//     Status s = conversion.begin(outputs, recordingPath);
//     while (s.ok() && !conversion.done()) s = conversion.step(2000);  // between events
//     if (s.ok()) s = conversion.finish();
//
// The outputs are written under temporary names in their own folders and
// renamed at the end, both or neither, so a failed or abandoned conversion
// leaves no half-written file under a final name (and earlier files of those
// names untouched). A file of an output's name is replaced, a link of that
// name too, but never what a link points to.
class WavConversion {
  public:
    WavConversion() = default;
    ~WavConversion();
    WavConversion(const WavConversion&) = delete;
    WavConversion& operator=(const WavConversion&) = delete;

    // Opens the recording (a regular file: a directory, a pipe or a device
    // is refused at once) and creates both temporary outputs with their
    // 44-byte headers.
    Status begin(const WavOutputNames& outputs, const std::string& recordingPath);

    // Converts up to maxRecords more records.
    Status step(int64_t maxRecords);

    // Every data record has been converted; finish() may run.
    bool done() const { return running_ && nextRecord_ > lastRecord_; }

    // Data records converted so far, and in all.
    int64_t recordsConverted() const { return nextRecord_ - 2; }
    int64_t recordsToConvert() const { return lastRecord_ - 1; }

    // Converts what is left, writes the two size fields (file length - 8 at
    // offset 4, file length - 44 at offset 40) and gives both files their
    // final names together: either both take their names or neither does.
    Status finish();

    // Stops and removes the temporary outputs.
    void abandon();

  private:
    struct Output {
        OutputFile file;
        int64_t length = 0;           // bytes written to the file so far
        std::vector<uint8_t> buffer;  // room for one read's samples (and the header)
        size_t filled = 0;            // bytes of the buffer still to write
    };

    Status createOutput(Output& output, const std::string& finalPath);
    // Reads count records from nextRecord_ with the samples going straight
    // to the outputs' buffers; false when it could not (the caller then
    // reads the plain way).
    bool readScattered(int64_t count);
    Status writeOut(Output& output);
    void appendTail();
    Status writeSizes(Output& output);
    Status fail(Status status);

    std::string recordingPath_;
    UniqueFd recording_;
    int64_t nextRecord_ = 2;
    int64_t lastRecord_ = 1;
    std::optional<RecordingTail> tail_;
    bool running_ = false;
    std::vector<uint8_t> readBuffer_;
    std::vector<uint8_t> scrap_;
    std::vector<iovec> pieces_;
    Output ripple_;
    Output tide_;
};

// Converts recordingPath in one go into ripplePath and tidePath.
Status CreateRIFF(const std::string& ripplePath, const std::string& tidePath,
                  const std::string& recordingPath);

}  // namespace virelo
