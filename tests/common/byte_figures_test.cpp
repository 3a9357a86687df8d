// The SIMD figures of a run of bytes against a plain loop over the same
// bytes, at every length and offset around the sixteen-byte steps.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "common/byte_figures.h"

namespace virelo {
namespace {

// Works out sums, extremes, deviations, moments and bit masks one byte at a time and demands the
// same from the SIMD routines. The shared test bytes are the same in every run and stay between
// 100 and 140, so tests that need extremes plant values such as 255 or 1 themselves. The last test
// compares with answers written out in a table instead of a loop.
std::vector<uint8_t> Bytes(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(100 + (i * 37 + i * i) % 41);
    return bytes;
}

TEST(ByteFigures, AgreeWithAPlainLoop) {
    const std::vector<uint8_t> bytes = Bytes(70);
    // Lengths 0 to 70 cover an empty run, runs shorter than sixteen, and up to four sixteens with
    // 6 bytes left over. An empty run must give the starting values below: sum 0, low 255, high 0.
    for (int64_t n = 0; n <= 70; ++n) {
        int64_t sum = 0, deviations = 0;
        uint8_t low = 255, high = 0;
        for (int64_t i = 0; i < n; ++i) {
            sum += bytes[i];
            deviations += std::abs(bytes[i] - 117);
            low = std::min(low, bytes[i]);
            high = std::max(high, bytes[i]);
        }
        const ByteFigures figures = FiguresOfBytes(bytes.data(), n);
        EXPECT_EQ(figures.sum, sum) << n;
        EXPECT_EQ(figures.low, low) << n;
        EXPECT_EQ(figures.high, high) << n;
        EXPECT_EQ(AbsoluteDeviationSum(bytes.data(), n, 117), deviations) << n;
    }
}

TEST(ByteFigures, RunningSumsOfSixteensAgreeWithAPlainLoop) {
    std::vector<uint8_t> bytes = Bytes(16 * 7);
    bytes[5] = 255;
    bytes[16 * 6 + 15] = 255;
    for (int64_t blocks = 0; blocks <= 7; ++blocks) {
        // One entry for each block boundary, 0 to blocks, plus a spare -1 at the end that must
        // survive, which catches a write too far.
        std::vector<int64_t> running(static_cast<size_t>(blocks) + 2, -1);
        RunningSumsOfSixteens(bytes.data(), blocks, running.data());
        int64_t sum = 0;
        for (int64_t k = 0; k <= blocks; ++k) {
            EXPECT_EQ(running[static_cast<size_t>(k)], sum) << blocks << " " << k;
            for (int i = 0; k < blocks && i < 16; ++i)
                sum += bytes[static_cast<size_t>(16 * k + i)];
        }
        EXPECT_EQ(running[static_cast<size_t>(blocks) + 1], -1) << blocks;
    }
}

TEST(ByteFigures, MovingSumsAgreeWithAPlainLoop) {
    std::vector<uint8_t> bytes = Bytes(64 + 64);
    bytes[70] = 255;
    bytes[64] = 1;
    bytes[120] = 254;
    // The run starts 64 bytes in because each sum looks backwards: for k = 0 and width 64 it reads
    // down to run[-63].
    const uint8_t* run = bytes.data() + 64;
    for (int count : {16, 32, 64}) {
        for (int width : {1, 2, 5, 16, 63, 64}) {
            std::vector<int> sums(static_cast<size_t>(count), 0);
            for (int k = 0; k < count; ++k) {
                for (int j = 0; j < width; ++j)
                    sums[static_cast<size_t>(k)] += run[k - j];
            }
            const int middle = sums[7];
            // The bounds are inclusive: sum 7 equals middle, so its bit is set for middle in both
            // masks, but clear for middle + 1 in atLeast and middle - 1 in atMost. No sum can
            // exceed 64 * 255 = 16320, so 40000 lies above them all and -5 below.
            for (int atLeast : {-5, 0, middle, middle + 1, 40000}) {
                for (int atMost : {-5, 0, middle, middle - 1, 40000}) {
                    const MovingSums found = MovingSumsOf(run, count, width, atLeast, atMost);
                    uint64_t least = 0, most = 0;
                    for (int k = 0; k < count; ++k) {
                        least |= static_cast<uint64_t>(sums[static_cast<size_t>(k)] >= atLeast)
                                 << k;
                        most |= static_cast<uint64_t>(sums[static_cast<size_t>(k)] <= atMost) << k;
                    }
                    SCOPED_TRACE(std::to_string(count) + " sums of " + std::to_string(width));
                    EXPECT_EQ(found.atLeast, least) << atLeast;
                    EXPECT_EQ(found.atMost, most) << atMost;
                    EXPECT_EQ(found.highest, *std::max_element(sums.begin(), sums.end()));
                    EXPECT_EQ(found.lowest, *std::min_element(sums.begin(), sums.end()));
                }
            }
        }
    }
}

TEST(ByteFigures, MomentsAgreeWithAPlainLoop) {
    std::vector<uint8_t> bytes = Bytes(100);
    bytes[17] = 255;
    bytes[99] = 255;
    for (int64_t n : {0, 1, 15, 16, 17, 33, 64, 100}) {
        // Positions count from 0, so the first byte adds to the sum only: for n = 1 the sum is 100
        // and both moments are 0.
        int64_t sum = 0, first = 0, second = 0;
        for (int64_t t = 0; t < n; ++t) {
            sum += bytes[static_cast<size_t>(t)];
            first += t * bytes[static_cast<size_t>(t)];
            second += t * t * bytes[static_cast<size_t>(t)];
        }
        const ByteMoments moments = MomentsOfBytes(bytes.data(), n);
        EXPECT_EQ(moments.sum, sum) << n;
        EXPECT_EQ(moments.firstMoment, first) << n;
        EXPECT_EQ(moments.secondMoment, second) << n;
    }
}

TEST(ByteFigures, FirstOutsideFindsTheFirstByteBeyondEitherBound) {
    std::vector<uint8_t> bytes(50, 128);
    bytes[3] = 140;
    bytes[20] = 110;
    bytes[47] = 255;
    // A byte is outside at firstAbove or higher, or at lastBelow or lower: 110 is found with
    // lastBelow 110 but not with 109. The values 256 and -1 switch a side off, and 50, the end,
    // means none was found.
    const struct {
        int64_t from;
        int firstAbove, lastBelow;
        int64_t first;
    } cases[] = {
        {0, 135, 120, 3},  {4, 135, 120, 20}, {21, 135, 120, 47}, {48, 135, 120, 50},
        {0, 141, 120, 20}, {0, 141, 100, 47}, {0, 256, 110, 20},  {0, 256, -1, 50},
        {0, 129, -1, 3},   {0, 128, -1, 0},   {17, 256, 128, 17}, {0, 256, 109, 50},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FirstOutside(bytes.data(), c.from, 50, c.firstAbove, c.lastBelow), c.first)
            << c.from << " " << c.firstAbove << " " << c.lastBelow;
    }
}

}  // namespace
}  // namespace virelo
