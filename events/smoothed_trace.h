#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "events/event_shape.h"

namespace virelo {

// Samples in a block of an event's running sums.
constexpr int kSumBlock = 16;

// The running sums of an event's samples, taken one by one or in blocks of
// sixteen. The samples' sums are worked out a chunk at a time where they are
// first read, so a look at a few places of a long event does not sum it all.
class SignalSums {
  public:
    // The scratch's blockRunning holds the sums of the blocks before each
    // block boundary; its sampleRunning and filled are used for samples.
    SignalSums(std::span<const uint8_t> samples, EventShapeScratch& scratch, int blockSize)
        : samples_(samples),
          blockSize_(blockSize),
          size_(blockSize == 1 ? static_cast<int64_t>(samples.size())
                               : static_cast<int64_t>(samples.size()) / kSumBlock),
          blockRunning_(scratch.blockRunning.data()),
          sampleRunning_(scratch.sampleRunning),
          filled_(scratch.filled) {
        if (blockSize == 1) {
            if (sampleRunning_.size() < samples.size() + 1)
                sampleRunning_.resize(samples.size() + 1);
            filled_.assign(samples.size() / kChunk + 1, 0);
        }
    }

    int blockSize() const { return blockSize_; }
    // Values: samples, or whole blocks.
    int64_t size() const { return size_; }
    // The sum of the values before value i (0..size()).
    int64_t operator()(int64_t i) const {
        if (blockSize_ != 1)
            return blockRunning_[static_cast<size_t>(i)];
        const size_t chunk = static_cast<size_t>(i) / kChunk;
        if (!filled_[chunk])
            fill(chunk);
        return sampleRunning_[static_cast<size_t>(i)];
    }
    // The sums of values from..to (0..size()) worked out; all of them.
    const int64_t* prepared(int64_t from, int64_t to) const {
        if (blockSize_ != 1)
            return blockRunning_;
        for (size_t chunk = static_cast<size_t>(from) / kChunk;
             chunk <= static_cast<size_t>(to) / kChunk; ++chunk) {
            if (!filled_[chunk])
                fill(chunk);
        }
        return sampleRunning_.data();
    }
    // The sample value `index` (or a place between two) stands for: its
    // block's middle.
    double sampleOf(double index) const { return index * blockSize_ + (blockSize_ - 1) / 2.0; }
    // The values that stand for samples from..until - 1, at least one.
    std::pair<int64_t, int64_t> valuesOf(int64_t from, int64_t until) const {
        const int64_t first = std::min(from / blockSize_, size_ - 1);
        return {first,
                std::clamp<int64_t>((until + blockSize_ - 1) / blockSize_, first + 1, size_)};
    }

  private:
    static constexpr size_t kChunk = 64;  // samples, a whole number of blocks

    void fill(size_t chunk) const {
        const size_t first = chunk * kChunk;
        const size_t end = std::min(first + kChunk, samples_.size() + 1);
        int64_t sum = blockRunning_[first / kSumBlock];
        for (size_t i = first; i < end; ++i) {
            sampleRunning_[i] = sum;
            if (i < samples_.size())
                sum += samples_[i];
        }
        filled_[chunk] = 1;
    }

    std::span<const uint8_t> samples_;
    int blockSize_;
    int64_t size_;
    const int64_t* blockRunning_;
    std::vector<int64_t>& sampleRunning_;
    std::vector<uint8_t>& filled_;
};

// The deviations from the baseline, averaged over `width` values centred
// on each (fewer at the ends), worked out where they are read.
class SmoothedTrace {
  public:
    SmoothedTrace(const SignalSums& sums, double baseline, int polarity, int width)
        : sums_(sums),
          baseline_(baseline),
          polarity_(polarity),
          half_(width / 2),
          size_(sums.size()),
          inverseWidth_(1.0 / static_cast<double>((2 * half_ + 1) * sums.blockSize())),
          narrow_((2 * half_ + 1) * sums.blockSize() * 255 < (int64_t{1} << 31)) {}

    const SignalSums& sums() const { return sums_; }
    int64_t size() const { return size_; }
    double operator[](int64_t i) const {
        if (i >= half_ && i + half_ < size_) {
            const double mean =
                static_cast<double>(sums_(i + half_ + 1) - sums_(i - half_)) * inverseWidth_;
            return polarity_ * (mean - baseline_);
        }
        const int64_t from = std::max<int64_t>(0, i - half_);
        const int64_t to = std::min<int64_t>(size_, i + half_ + 1);
        const double mean = static_cast<double>(sums_(to) - sums_(from)) /
                            static_cast<double>((to - from) * sums_.blockSize());
        return polarity_ * (mean - baseline_);
    }

    // The first value of from..until - 1 where the trace is highest. Where
    // the window lies whole inside the values its sum alone decides.
    int64_t peakWithin(int64_t from, int64_t until) const;

    // The first of from, from + step, ... (step 1 or -1) before `end` where
    // the trace lies below level; end for none.
    int64_t firstBelow(int64_t from, int64_t end, int step, double level) const;

  private:
    void take(int64_t i, int64_t& peak, double& highest) const {
        const double value = (*this)[i];
        if (value > highest || (value == highest && i < peak)) {
            highest = value;
            peak = i;
        }
    }

    const SignalSums& sums_;
    double baseline_;
    int polarity_;
    int64_t half_;
    int64_t size_;
    double inverseWidth_;
    bool narrow_;  // every window's sum fits in 32 bits
};

// Where the trace last rose through 10 %, 50 % and 90 % of amplitude before
// `start`, in one pass back (a lower level is crossed no later than a
// higher one).
struct LeadingEdge {
    std::optional<double> at10, at50, at90;
};
LeadingEdge LeadingEdgeOf(const SmoothedTrace& trace, int64_t start, double amplitude);

// Where the trace first fell through level after the peak; the last value
// when it never did.
double FallThrough(const SmoothedTrace& trace, int64_t peak, double level);

}  // namespace virelo
