#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/rounding.h"

namespace virelo {

// One read of the recorder: eight values; positions 2..5 hold channels 1..4
// (0..255), the others are not used by the program.
using SampleFrame = std::array<int32_t, 8>;

// Position 0 tells how many samples a second the recorder's source itself
// delivers, in hundredths, as measured (a serial board's lines); 0 when it
// delivers one for every read or its pace is not known.
constexpr int kSourceRatePosition = 0;

// ChannelMap: channel 1..4 to its position in a SampleFrame.
constexpr int ChannelPosition(int channel) {
    return channel + 1;
}

// The sample of channel 1..4 in a frame.
constexpr int32_t ChannelSample(const SampleFrame& frame, int channel) {
    return frame[static_cast<size_t>(ChannelPosition(channel))];
}

// Full-scale volts of a sample: volts = kVoltRange / 256 x sample.
constexpr double kVoltRange = 6;

// The milliseconds between two reads at a sample rate, halves to even.
inline int TickPeriodMs(double samplesPerSecond) {
    return static_cast<int>(RoundHalfEven(1000.0 / samplesPerSecond));
}

}  // namespace virelo
