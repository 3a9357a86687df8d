#pragma once

#include <cstdint>
#include <vector>

#include "wavanalyser/read_only_file.h"
#include "wavanalyser/wav_layout.h"

namespace virelo {

struct AnalysisSamples {
    std::vector<double> values;  // n values; those past the end of the data are 0
    int64_t framesInFile = 0;    // how many of the n frames the file holds
};

// Reads n frames from frame `beginning` of the data, one channel of each
// (0 left or mono, 1 right): an 8-bit sample less 128, a 16-bit sample as
// it is. A read error comes back as the failure.
Result<AnalysisSamples> ReadAnalysisSamples(ReadOnlyFile& file, const WavLayout& layout,
                                            int64_t beginning, int n, int channel);

}  // namespace virelo
