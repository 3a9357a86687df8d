/*
 * Reduces a stream of sample frames to drawable positions: one point per frame or, when frames
 * outnumber twips, a vertical span per pixel column. Blocks passed to add() may be of any length,
 * because seen_ counts frames across calls and an open column waits for its last frame. finish()
 * closes a partly filled column and hands the trace over, so it comes after the last add().
 */
#include "wavanalyser/waveform_trace.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace virelo {
namespace {

// Smallest and largest value of each channel over count frames, folded into
// low and high. Written per layout, with the running values in the sample's
// own type, so that the loops vectorise.
template <typename T, int Channels>
void FoldRange(const uint8_t* data, int64_t count, std::array<int, 2>& low,
               std::array<int, 2>& high) {
    // low and high seed the running range, so they must already fit T. Stereo samples are
    // interleaved: channel c of frame k is sample k * Channels + c. memcpy reads it without
    // needing aligned data.
    for (int c = 0; c < Channels; ++c) {
        T lo = static_cast<T>(low[static_cast<size_t>(c)]);
        T hi = static_cast<T>(high[static_cast<size_t>(c)]);
        for (int64_t k = 0; k < count; ++k) {
            T value;
            std::memcpy(&value, data + (k * Channels + c) * static_cast<int64_t>(sizeof(T)),
                        sizeof(T));
            lo = value < lo ? value : lo;
            hi = value > hi ? value : hi;
        }
        low[static_cast<size_t>(c)] = lo;
        high[static_cast<size_t>(c)] = hi;
    }
}

void Fold(SampleLayout layout, const uint8_t* data, int64_t count, std::array<int, 2>& low,
          std::array<int, 2>& high) {
    switch (layout) {
        case SampleLayout::Mono8:
            FoldRange<uint8_t, 1>(data, count, low, high);
            break;
        case SampleLayout::Mono16:
            FoldRange<int16_t, 1>(data, count, low, high);
            break;
        case SampleLayout::Stereo8:
            FoldRange<uint8_t, 2>(data, count, low, high);
            break;
        case SampleLayout::Stereo16:
            FoldRange<int16_t, 2>(data, count, low, high);
            break;
    }
}

}  // namespace

// At least two pixel columns are kept because column positions divide by pixels_ - 1. The mode
// compares frames with twips, not pixels: at width 10040, 10040 frames give points and 10041 give
// columns.
WaveformTracer::WaveformTracer(SampleLayout layout, int64_t frames, double width, int pixelColumns,
                               double mid)
    : layout_(layout),
      frames_(std::max<int64_t>(frames, 0)),
      width_(width),
      pixels_(std::max(pixelColumns, 2)),
      mid_(mid),
      columns_(static_cast<double>(frames_) > width),
      channels_(ChannelCount(layout)) {
    trace_.columns = columns_;
    if (!columns_) {
        for (int c = 0; c < channels_; ++c)
            trace_.channels[static_cast<size_t>(c)].reserve(static_cast<size_t>(frames_));
    }
}

void WaveformTracer::add(const uint8_t* data, int64_t count) {
    // Frames beyond the announced total are dropped; the column search needs seen_ below frames_
    // to end.
    count = std::min(count, frames_ - seen_);
    if (count <= 0)
        return;
    if (columns_) {
        addColumns(data, count);
    } else {
        addPoints(data, count);
    }
}

void WaveformTracer::addPoints(const uint8_t* data, int64_t count) {
    const int frameBytes = FrameBytes(layout_);
    for (int64_t k = 0; k < count; ++k, ++seen_) {
        const uint8_t* frame = data + k * frameBytes;
        // With width 10 and 4 frames the points fall at x = 0, 2, 5 and 7.
        const double x =
            seen_ == 0
                ? 0.0
                : std::floor(width_ / static_cast<double>(frames_) * static_cast<double>(seen_));
        for (int c = 0; c < channels_; ++c) {
            const int y = SampleY(layout_, SampleValue(layout_, frame, c), mid_);
            trace_.channels[static_cast<size_t>(c)].push_back({x, y, y});
        }
    }
}

// The first frame that belongs to a later column than `column`: frame i
// lies in column round(i * (P - 1) / n), halves going up.
int64_t WaveformTracer::columnEnd(int64_t column) const {
    // The division rounds up to the first frame at or past the halfway mark to the next column.
    // With 10 frames and 5 pixels, column 0 ends at 2 and column 1 at 4; column 4 gives 12, capped
    // to 10.
    const int64_t numerator = frames_ * (2 * column + 1);
    const int64_t denominator = 2 * static_cast<int64_t>(pixels_ - 1);
    return std::min(frames_, (numerator + denominator - 1) / denominator);
}

void WaveformTracer::addColumns(const uint8_t* data, int64_t count) {
    const int frameBytes = FrameBytes(layout_);
    int64_t k = 0;
    while (k < count) {
        if (!columnOpen_) {
            columnEnd_ = columnEnd(column_);
            if (columnEnd_ <= seen_) {
                ++column_;  // a column that no frame falls into
                continue;
            }
            columnOpen_ = true;
            for (int c = 0; c < channels_; ++c) {
                const size_t i = static_cast<size_t>(c);
                // Starting from the previous column's last value makes neighbouring spans meet,
                // also across blocks, since last_ survives between calls. The very first column
                // starts from its own first frame.
                const int start =
                    seen_ > 0 ? last_[i] : SampleValue(layout_, data + k * frameBytes, c);
                min_[i] = start;
                max_[i] = start;
            }
        }
        const int64_t take = std::min(count - k, columnEnd_ - seen_);
        Fold(layout_, data + k * frameBytes, take, min_, max_);
        k += take;
        seen_ += take;
        for (int c = 0; c < channels_; ++c)
            last_[static_cast<size_t>(c)] = SampleValue(layout_, data + (k - 1) * frameBytes, c);
        if (seen_ == columnEnd_)
            closeColumn();
    }
}

void WaveformTracer::closeColumn() {
    if (!columnOpen_)
        return;
    // Column 0 sits at 0 and column pixels_ - 1 at the full width.
    const double x = static_cast<double>(column_) * width_ / static_cast<double>(pixels_ - 1);
    for (int c = 0; c < channels_; ++c) {
        const size_t i = static_cast<size_t>(c);
        trace_.channels[i].push_back(
            {x, SampleY(layout_, max_[i], mid_), SampleY(layout_, min_[i], mid_)});
    }
    columnOpen_ = false;
    ++column_;
}

WaveformTrace WaveformTracer::finish() {
    closeColumn();
    trace_.framesSeen = seen_;
    WaveformTrace done = std::move(trace_);
    // The moved-from trace is replaced by an empty one with the mode flag restored; seen_ is not
    // rewound.
    trace_ = WaveformTrace{};
    trace_.columns = columns_;
    return done;
}

}  // namespace virelo
