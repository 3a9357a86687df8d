/*
 * Turns a recording's list of gaps into sorted sums, so that sample indexes and tick numbers can
 * be converted both ways. The constructor filters, sorts and merges the gaps and builds
 * missingUpTo_ beside gaps_, one sum per gap. The lookups rely on that order and on the two
 * vectors matching.
 */
#include "export/sample_timeline.h"

#include <algorithm>

#include "recording/recording_record.h"

namespace virelo {

// Records are numbered from 2 here and positions from 1: record 2, position 1 gives 0, and record
// 3, position 1 gives 512.
int64_t SampleIndexOf(int64_t record, int position) {
    return (record - 2) * kBlockLength + (position - 1);
}

SampleTimeline::SampleTimeline(const std::vector<RecordingGap>& gaps, int64_t totalSamples) {
    for (const RecordingGap& gap : gaps) {
        const int64_t sample = SampleIndexOf(gap.record, gap.position);
        if (sample <= 0 || sample >= totalSamples || gap.missingSamples <= 0 || gap.position < 1 ||
            gap.position > kBlockLength)
            continue;
        gaps_.push_back({sample, gap.missingSamples});
    }
    std::sort(gaps_.begin(), gaps_.end(),
              [](const Gap& a, const Gap& b) { return a.sample < b.sample; });
    // Two gaps before one sample are one.
    std::vector<Gap> merged;
    for (const Gap& gap : gaps_) {
        if (!merged.empty() && merged.back().sample == gap.sample)
            merged.back().missing += gap.missing;
        else
            merged.push_back(gap);
    }
    gaps_ = std::move(merged);
    int64_t sum = 0;
    for (const Gap& gap : gaps_)
        missingUpTo_.push_back(sum += gap.missing);
}

// upper_bound makes a gap count for the very sample it precedes. With 5 ticks missing before
// sample 100, sample 99 is tick 99 and sample 100 is tick 105.
int64_t SampleTimeline::tickOf(int64_t sample) const {
    auto after = std::upper_bound(gaps_.begin(), gaps_.end(), sample,
                                  [](int64_t s, const Gap& gap) { return s < gap.sample; });
    const auto count = after - gaps_.begin();
    return sample + (count == 0 ? 0 : missingUpTo_[static_cast<size_t>(count - 1)]);
}

// With 5 ticks missing before sample 100, ticks 100 to 104 give 99 and tick 105 gives 100.
int64_t SampleTimeline::sampleAtTick(int64_t tick) const {
    int64_t missing = 0;
    for (size_t k = 0; k < gaps_.size(); ++k) {
        const int64_t gapEnd = gaps_[k].sample + missingUpTo_[k];  // the tick after the gap
        if (tick >= gapEnd)
            missing = missingUpTo_[k];
        else if (tick >= gapEnd - gaps_[k].missing)
            return gaps_[k].sample - 1;
        else
            break;
    }
    return tick - missing;
}

int64_t SampleTimeline::missingBefore(int64_t sample) const {
    auto found = std::lower_bound(gaps_.begin(), gaps_.end(), sample,
                                  [](const Gap& gap, int64_t s) { return gap.sample < s; });
    return found != gaps_.end() && found->sample == sample ? found->missing : 0;
}

}  // namespace virelo
