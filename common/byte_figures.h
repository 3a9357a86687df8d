#pragma once

#include <cstdint>

namespace virelo {

// The sum, the lowest and the highest of a run of bytes (stored samples).
struct ByteFigures {
    int64_t sum = 0;
    uint8_t low = 255;  // 255 and 0 for no bytes
    uint8_t high = 0;
};

// The figures of n bytes, sixteen at a time where the processor can.
ByteFigures FiguresOfBytes(const uint8_t* bytes, int64_t n);

// The sum of |byte - centre| over n bytes, sixteen at a time where the
// processor can.
int64_t AbsoluteDeviationSum(const uint8_t* bytes, int64_t n, uint8_t centre);

// The running sums of runs of sixteen bytes: running[k] sums bytes 0 ..
// 16k - 1, for k from 0 to blocks.
void RunningSumsOfSixteens(const uint8_t* bytes, int64_t blocks, int64_t* running);

// The sums over n bytes x_t (t = 0..n - 1) of x_t, t x_t and t² x_t,
// sixteen at a time where the processor can.
struct ByteMoments {
    int64_t sum = 0;
    int64_t firstMoment = 0;
    int64_t secondMoment = 0;
};
ByteMoments MomentsOfBytes(const uint8_t* bytes, int64_t n);

// Moving sums of `width` bytes (1..64), `count` of them (16, 32, 48 or
// 64): sum k (0..count - 1) of bytes[k - width + 1] .. bytes[k], which must
// all be readable. Bit k of the masks tells whether sum k is at least
// atLeast, or at most atMost.
struct MovingSums {
    uint64_t atLeast = 0;
    uint64_t atMost = 0;
    int highest = 0;
    int lowest = 0;
};
MovingSums MovingSumsOf(const uint8_t* bytes, int count, int width, int atLeast, int atMost);

// The first of bytes from..n - 1 that is at least firstAbove or at most
// lastBelow; n when none is.
int64_t FirstOutside(const uint8_t* bytes, int64_t from, int64_t n, int firstAbove, int lastBelow);

}  // namespace virelo
