#pragma once

#include <cmath>
#include <cstdint>

namespace virelo {

// Rounds to the nearest whole number, halves to the even neighbour
// (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), as every rounding of this program does.
inline int64_t RoundHalfEven(double value) {
    return static_cast<int64_t>(std::nearbyint(value));
}

}  // namespace virelo
