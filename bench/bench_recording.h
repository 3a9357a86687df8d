#pragma once

#include <functional>
#include <string>

namespace virelo::bench {

// The value 0..255 of one sample: record (2 upwards), channel 1..4, sample
// 1..512 of the record's block.
using SampleAt = std::function<int(int record, int channel, int sample)>;

// Writes a recording for a benchmark: a header titled "bench", started on
// 1 June 2026 at 08:00 at the default settings, and dataRecords data
// records with the samples sampleAt gives. False when a write failed (the
// message is printed).
[[nodiscard]] bool WriteBenchRecording(const std::string& path, int dataRecords,
                                       const SampleAt& sampleAt);

}  // namespace virelo::bench
