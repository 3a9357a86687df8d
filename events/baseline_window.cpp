#include "events/baseline_window.h"

#include <algorithm>

#include "common/byte_figures.h"

namespace virelo {
namespace {

// A standard deviation of normal noise from its mean absolute deviation.
constexpr double kDeviationToSigma = 1.2533141373155;
// The noise is never taken below half a step: a trace that rests on one
// stored value has no noise to scale by, and a step is all it can move.
constexpr double kLeastNoise = 0.5;

}  // namespace

BaselineWindow::BaselineWindow(const DetectorSettings& settings, int64_t windowSamples,
                               int stretchSamples)
    : settings_(settings),
      capacity_(static_cast<size_t>(std::max<int64_t>(4, windowSamples / stretchSamples))),
      warmUp_(std::max<size_t>(4, capacity_ / 4)) {
    stretches_.reserve(capacity_);
}

void BaselineWindow::add(const uint8_t* samples, int count, int sum) {
    const int centre = (sum + count / 2) / count;
    const int deviationSum =
        static_cast<int>(AbsoluteDeviationSum(samples, count, static_cast<uint8_t>(centre)));
    Stretch stretch;
    stretch.mean = static_cast<uint16_t>((sum * 4 + count / 2) / count);
    stretch.deviation =
        static_cast<uint16_t>(std::min(1023, (deviationSum * 16 + count / 2) / count));
    if (stretches_.size() < capacity_) {
        stretches_.push_back(stretch);
    } else {
        Stretch& oldest = stretches_[oldest_];
        means_.remove(oldest.mean);
        deviations_.remove(oldest.deviation);
        oldest = stretch;
        oldest_ = (oldest_ + 1) % capacity_;
    }
    means_.add(stretch.mean);
    deviations_.add(stretch.deviation);
    baseline_ = means_.median() / 4;
    if (settings_.thresholdVolts > 0) {
        threshold_ = settings_.thresholdVolts / (settings_.voltRange / 256.0);
    } else {
        const double noise = std::max(kLeastNoise, deviations_.median() / 16 * kDeviationToSigma);
        threshold_ = settings_.thresholdNoise * noise;
    }
}

void BaselineWindow::clear() {
    stretches_.clear();
    oldest_ = 0;
    means_.clear();
    deviations_.clear();
}

}  // namespace virelo
