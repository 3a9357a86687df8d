/*
 * Turns a sample value into a y that falls as the value rises, on a scale set by the layout.
 */
#include "wavanalyser/sample_layout.h"

#include <cmath>

#include "common/rounding.h"

namespace virelo {

int SampleY(SampleLayout layout, int value, double mid) {
    switch (layout) {
        case SampleLayout::Mono8:
            // 15 * 128 is 1920, so 128 cancels the offset; 255 lies 1905 above mid.
            return static_cast<int>(std::floor(mid + 1920)) - 15 * value;
        case SampleLayout::Mono16:
            return static_cast<int>(RoundHalfEven(mid - value / 17.0));
        case SampleLayout::Stereo8:
            return static_cast<int>(std::floor(mid + 896)) - 7 * value;
        case SampleLayout::Stereo16:
            return static_cast<int>(RoundHalfEven(mid - value / 35.0));
    }
    return static_cast<int>(mid);
}

}  // namespace virelo
