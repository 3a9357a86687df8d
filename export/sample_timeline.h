#pragma once

#include <cstdint>
#include <vector>

#include "recording/recording_gap.h"

namespace virelo {

// Where each sample of a recording lies on its ticks: sample i (from 0) is
// tick i, plus the ticks missing in the gaps before it.
class SampleTimeline {
  public:
    struct Gap {
        int64_t sample = 0;   // the first sample after the gap (from 0)
        int64_t missing = 0;  // ticks missing before it
    };

    SampleTimeline() = default;
    // The gaps of a recording of totalSamples samples; gaps before its first
    // sample or beyond its last are not its own and are left out.
    SampleTimeline(const std::vector<RecordingGap>& gaps, int64_t totalSamples);

    const std::vector<Gap>& gaps() const { return gaps_; }
    // The tick of sample i.
    int64_t tickOf(int64_t sample) const;
    // The sample at the tick, or the last one before it when the tick lies
    // in a gap.
    int64_t sampleAtTick(int64_t tick) const;
    // The ticks missing right before sample i (0: none).
    int64_t missingBefore(int64_t sample) const;

  private:
    std::vector<Gap> gaps_;             // by sample
    std::vector<int64_t> missingUpTo_;  // ticks missing in gaps 0..k
};

// The index (from 0) of sample `position` (1..512) of data record `record`.
int64_t SampleIndexOf(int64_t record, int position);

}  // namespace virelo
