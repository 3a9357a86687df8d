#pragma once

#include <cstdint>
#include <cstring>

#include "wavanalyser/wav_layout.h"

namespace virelo {

// The four sample layouts the analyser reads.
enum class SampleLayout { Mono8, Mono16, Stereo8, Stereo16 };

inline SampleLayout LayoutOf(const WavFormat& format) {
    const bool stereo = format.channels == 2;
    if (format.bitsPerSample == 8)
        return stereo ? SampleLayout::Stereo8 : SampleLayout::Mono8;
    return stereo ? SampleLayout::Stereo16 : SampleLayout::Mono16;
}

inline bool IsStereo(SampleLayout layout) {
    return layout == SampleLayout::Stereo8 || layout == SampleLayout::Stereo16;
}

inline bool IsSixteenBit(SampleLayout layout) {
    return layout == SampleLayout::Mono16 || layout == SampleLayout::Stereo16;
}

inline int ChannelCount(SampleLayout layout) {
    return IsStereo(layout) ? 2 : 1;
}

// Bytes per frame: 1, 2, 2 or 4.
inline int FrameBytes(SampleLayout layout) {
    return ChannelCount(layout) * (IsSixteenBit(layout) ? 2 : 1);
}

// The value of one channel (0 left or mono, 1 right) of the frame at
// `frame`: 0..255 for 8 bits, a signed little-endian value for 16 bits.
inline int SampleValue(SampleLayout layout, const uint8_t* frame, int channel) {
    if (IsSixteenBit(layout)) {
        const uint8_t* at = frame + 2 * channel;
        return static_cast<int16_t>(static_cast<uint16_t>(at[0] | at[1] << 8));
    }
    return frame[channel];
}

// The same value centred on zero: an 8-bit sample less 128.
inline int CentredSampleValue(SampleLayout layout, const uint8_t* frame, int channel) {
    int value = SampleValue(layout, frame, channel);
    return IsSixteenBit(layout) ? value : value - 128;
}

// The vertical position, in twips, of a sample value in a waveform picture
// whose middle is at mid. A centred 8-bit sample (128) lands on mid.
int SampleY(SampleLayout layout, int value, double mid);

}  // namespace virelo
