/*
 * Writes a header as record 1 and then the data records, filling each from the caller's sample
 * function and stopping at the first write that fails.
 */
#include "bench/bench_recording.h"

#include <cstdio>

#include "recording/block_stamp.h"
#include "recording/recording_file.h"
#include "recording/recording_header.h"

namespace virelo::bench {

bool WriteBenchRecording(const std::string& path, int dataRecords, const SampleAt& sampleAt) {
    RecordingFile file;
    const LocalDateTime start{2026, 6, 1, 8, 0, 0};
    bool written =
        file.create(path).ok() &&
        file.writeRecord(1, BuildHeaderRecord("bench", BuildSettingsText(start, {}))).ok();
    RecordingRecord data;
    // Data starts at record 2, so three data records are numbered 2 to 4.
    for (int r = 2; written && r <= dataRecords + 1; ++r) {
        for (int channel = 1; channel <= 4; ++channel) {
            for (int j = 1; j <= kBlockLength; ++j)
                PutSample(data, channel, j, sampleAt(r, channel, j));
        }
        // Each record carries the same stamp, the start time.
        SetFieldText(data, kStampField, BuildStamp(false, start));
        written = file.writeRecord(r, data).ok();
    }
    if (!written)
        std::fprintf(stderr, "cannot write the benchmark's recording %s\n", path.c_str());
    return written;
}

}  // namespace virelo::bench
