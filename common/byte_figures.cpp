/*
 * Computes sums, extremes, moments and threshold tests over runs of bytes in integer arithmetic.
 * Where SSE2 is available, blocks of sixteen bytes go through vector registers with unaligned
 * loads, so callers need not align their data. In most functions a plain loop then takes up the
 * index where the blocks stopped, and does all the work without SSE2; the moving sums have two
 * separate versions instead, which must be changed together. The functions keep no state between
 * calls.
 */
#include "common/byte_figures.h"

#include <algorithm>
#include <cstdlib>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace virelo {
namespace {

#if defined(__SSE2__)
// The lanes of laneBytes (1 or 2) combined in halves into the lowest lane.
template <typename Combine>
__m128i FoldedLanes(__m128i lanes, int laneBytes, Combine combine) {
    // Each step lays the upper half of what remains over the lower: sixteen bytes become eight,
    // four, two and, for one-byte lanes, one. The shifts bring in zeros from above, so only the
    // lowest lane of the result means anything.
    lanes = combine(lanes, _mm_srli_si128(lanes, 8));
    lanes = combine(lanes, _mm_srli_si128(lanes, 4));
    lanes = combine(lanes, _mm_srli_si128(lanes, 2));
    if (laneBytes == 1)
        lanes = combine(lanes, _mm_srli_si128(lanes, 1));
    return lanes;
}
#endif

}  // namespace

ByteFigures FiguresOfBytes(const uint8_t* bytes, int64_t n) {
    ByteFigures figures;
    int64_t i = 0;
#if defined(__SSE2__)
    if (n >= 16) {
        const __m128i zero = _mm_setzero_si128();
        __m128i sums = zero;
        __m128i lows = _mm_set1_epi8(static_cast<char>(0xFF));
        __m128i highs = zero;
        for (; i + 16 <= n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            // Against zero, the sum of absolute differences is the plain sum of each eight bytes,
            // at most 2040, put in a 64-bit lane. Narrower lanes could overflow on long runs.
            sums = _mm_add_epi64(sums, _mm_sad_epu8(v, zero));
            lows = _mm_min_epu8(lows, v);
            highs = _mm_max_epu8(highs, v);
        }
        figures.sum = _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_srli_si128(sums, 8));
        lows = FoldedLanes(lows, 1, [](__m128i a, __m128i b) { return _mm_min_epu8(a, b); });
        highs = FoldedLanes(highs, 1, [](__m128i a, __m128i b) { return _mm_max_epu8(a, b); });
        figures.low = static_cast<uint8_t>(_mm_cvtsi128_si32(lows) & 0xFF);
        figures.high = static_cast<uint8_t>(_mm_cvtsi128_si32(highs) & 0xFF);
    }
#endif
    // For n = 35 the blocks cover bytes 0 to 31 and this loop adds 32, 33 and 34 to the same
    // figures. With n = 0 nothing runs, and low stays 255 and high 0.
    for (; i < n; ++i) {
        figures.sum += bytes[i];
        figures.low = std::min(figures.low, bytes[i]);
        figures.high = std::max(figures.high, bytes[i]);
    }
    return figures;
}

int64_t AbsoluteDeviationSum(const uint8_t* bytes, int64_t n, uint8_t centre) {
    int64_t sum = 0;
    int64_t i = 0;
#if defined(__SSE2__)
    if (n >= 16) {
        // With the centre in every lane, the same instruction sums the distances directly: bytes
        // 120 and 131 around 128 add 8 + 3 = 11.
        const __m128i c = _mm_set1_epi8(static_cast<char>(centre));
        __m128i sums = _mm_setzero_si128();
        for (; i + 16 <= n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            sums = _mm_add_epi64(sums, _mm_sad_epu8(v, c));
        }
        sum = _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_srli_si128(sums, 8));
    }
#endif
    // Bytes are promoted to int before the subtraction, so a byte below the centre gives a
    // negative difference and does not wrap.
    for (; i < n; ++i)
        sum += std::abs(bytes[i] - centre);
    return sum;
}

void RunningSumsOfSixteens(const uint8_t* bytes, int64_t blocks, int64_t* running) {
    int64_t sum = 0;
    // running needs room for blocks + 1 values, this leading zero included. The sum of blocks a to
    // b - 1 is then running[b] - running[a].
    running[0] = 0;
    int64_t k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Two blocks a turn: with blocks = 3 this fills running[1] and running[2], and the plain loop
    // fills running[3].
    for (; k + 2 <= blocks; k += 2) {
        const __m128i first =
            _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k)), zero);
        const __m128i second = _mm_sad_epu8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k + 16)), zero);
        // Each holds its two halves' sums in its 64-bit lanes: add the lanes
        // pairwise, the first block's sum in lane 0 and the second's in lane 1.
        const __m128i both =
            _mm_add_epi64(_mm_unpacklo_epi64(first, second), _mm_unpackhi_epi64(first, second));
        sum += _mm_cvtsi128_si64(both);
        running[k + 1] = sum;
        sum += _mm_cvtsi128_si64(_mm_srli_si128(both, 8));
        running[k + 2] = sum;
    }
#endif
    for (; k < blocks; ++k) {
        for (int i = 0; i < 16; ++i)
            sum += bytes[16 * k + i];
        running[k + 1] = sum;
    }
}

ByteMoments MomentsOfBytes(const uint8_t* bytes, int64_t n) {
    ByteMoments moments;
    int64_t i = 0;
#if defined(__SSE2__)
    // Per block of sixteen at offset o: the sums of x, j x and j² x over its
    // places j = 0..15, then t = o + j spread out.
    const __m128i zero = _mm_setzero_si128();
    const __m128i placesLow = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i placesHigh = _mm_setr_epi16(8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i squaresLow = _mm_setr_epi16(0, 1, 4, 9, 16, 25, 36, 49);
    const __m128i squaresHigh = _mm_setr_epi16(64, 81, 100, 121, 144, 169, 196, 225);
    // 0x4E swaps the two halves and 0xB1 swaps neighbours, so after two additions every lane holds
    // the total.
    auto total = [](__m128i lanes) {  // of four 32-bit lanes
        lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, 0x4E));
        lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, 0xB1));
        return static_cast<int64_t>(_mm_cvtsi128_si32(lanes));
    };
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i low = _mm_unpacklo_epi8(v, zero), high = _mm_unpackhi_epi8(v, zero);
        const __m128i halves = _mm_sad_epu8(v, zero);
        const int64_t sum =
            _mm_cvtsi128_si64(halves) + _mm_cvtsi128_si64(_mm_srli_si128(halves, 8));
        // madd multiplies 16-bit lanes and adds neighbouring products into 32 bits. Even the
        // squares fit: they add up to 1240 over the sixteen places, so a block of 255s gives
        // 316200.
        const int64_t placed =
            total(_mm_add_epi32(_mm_madd_epi16(low, placesLow), _mm_madd_epi16(high, placesHigh)));
        const int64_t squared = total(
            _mm_add_epi32(_mm_madd_epi16(low, squaresLow), _mm_madd_epi16(high, squaresHigh)));
        moments.sum += sum;
        // With t = i + j, t x is i x + j x, and t² x is i² x + 2 i j x + j² x. A lone byte 3 at i
        // = 16, j = 2 has sum 3, placed 6 and squared 12, which give 48 + 6 = 54 = 18 * 3 and 768
        // + 192 + 12 = 972 = 18² * 3.
        moments.firstMoment += i * sum + placed;
        moments.secondMoment += i * i * sum + 2 * i * placed + squared;
    }
#endif
    for (; i < n; ++i) {
        const int64_t x = bytes[i];
        moments.sum += x;
        moments.firstMoment += i * x;
        moments.secondMoment += i * i * x;
    }
    return moments;
}

MovingSums MovingSumsOf(const uint8_t* bytes, int count, int width, int atLeast, int atMost) {
    MovingSums result;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // The limits clamped to what a sum can be, so that they fit 16 bits.
    const __m128i least = _mm_set1_epi16(static_cast<int16_t>(std::clamp(atLeast, 0, 32767) - 1));
    // The comparisons are strict, so each limit moves by one: at least 100 is tested as above 99,
    // at most 200 as below 201. The largest sum, 64 * 255 = 16320, stays within signed 16 bits; a
    // wider window could break that.
    const __m128i most = _mm_set1_epi16(static_cast<int16_t>(std::clamp(atMost, -1, 32766) + 1));
    __m128i highest = _mm_set1_epi16(-1), lowest = _mm_set1_epi16(32767);
    for (int group = 0; group < count; group += 16) {
        const uint8_t* last = bytes + group;
        __m128i low = zero, high = zero;  // the sums ending at bytes 0..7 and 8..15
        // Sixteen sums grow together: the load at last - j gives each of them its byte j places
        // back. For width 3, lane 0 of the first group adds bytes[0], bytes[-1] and bytes[-2], so
        // width - 1 bytes before the pointer are read.
        for (int j = 0; j < width; ++j) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last - j));
            low = _mm_add_epi16(low, _mm_unpacklo_epi8(v, zero));
            high = _mm_add_epi16(high, _mm_unpackhi_epi8(v, zero));
        }
        // Packing narrows each 16-bit true or false to one byte in the same order, so the mask has
        // one bit per sum.
        const auto atLeastBits = static_cast<uint64_t>(_mm_movemask_epi8(
            _mm_packs_epi16(_mm_cmpgt_epi16(low, least), _mm_cmpgt_epi16(high, least))));
        const auto atMostBits = static_cast<uint64_t>(_mm_movemask_epi8(
            _mm_packs_epi16(_mm_cmplt_epi16(low, most), _mm_cmplt_epi16(high, most))));
        // The second group's bits land in places 16 to 31. The masks are 64 bits wide before the
        // shift, which therefore has to stay below 64.
        result.atLeast |= atLeastBits << group;
        result.atMost |= atMostBits << group;
        highest = _mm_max_epi16(highest, _mm_max_epi16(low, high));
        lowest = _mm_min_epi16(lowest, _mm_min_epi16(low, high));
    }
    highest = FoldedLanes(highest, 2, [](__m128i a, __m128i b) { return _mm_max_epi16(a, b); });
    lowest = FoldedLanes(lowest, 2, [](__m128i a, __m128i b) { return _mm_min_epi16(a, b); });
    result.highest = static_cast<int16_t>(_mm_cvtsi128_si32(highest) & 0xFFFF);
    result.lowest = static_cast<int16_t>(_mm_cvtsi128_si32(lowest) & 0xFFFF);
#else
    // These start below and above any possible sum, so the first one replaces both.
    result.highest = -1;
    result.lowest = 1 << 30;
    for (int k = 0; k < count; ++k) {
        int sum = 0;
        for (int j = 0; j < width; ++j)
            sum += bytes[k - j];
        result.atLeast |= static_cast<uint64_t>(sum >= atLeast ? 1 : 0) << k;
        result.atMost |= static_cast<uint64_t>(sum <= atMost ? 1 : 0) << k;
        result.highest = std::max(result.highest, sum);
        result.lowest = std::min(result.lowest, sum);
    }
#endif
    return result;
}

int64_t FirstOutside(const uint8_t* bytes, int64_t from, int64_t n, int firstAbove, int lastBelow) {
    // A limit no byte can reach is switched off: firstAbove from 256 up, or lastBelow below 0.
    // With both off, the answer is n without reading a byte.
    const bool above = firstAbove <= 255;
    const bool below = lastBelow >= 0;
    if (!above && !below)
        return n;
    int64_t i = from;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi8(static_cast<char>(above ? firstAbove : 255));
    const __m128i low = _mm_set1_epi8(static_cast<char>(below ? lastBelow : 0));
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        __m128i outside = _mm_setzero_si128();
        // SSE2 has no unsigned "at least" for bytes, but max(v, high) equals v exactly where v >=
        // high, and min(v, low) equals v where v <= low.
        if (above)
            outside = _mm_or_si128(outside, _mm_cmpeq_epi8(_mm_max_epu8(v, high), v));
        if (below)
            outside = _mm_or_si128(outside, _mm_cmpeq_epi8(_mm_min_epu8(v, low), v));
        // Bit 0 stands for the byte at i, so the lowest set bit is the earliest match: bits 3 and
        // 5 set give i + 3.
        if (const int bits = _mm_movemask_epi8(outside))
            return i + __builtin_ctz(static_cast<unsigned>(bits));
    }
#endif
    for (; i < n; ++i) {
        if ((above && bytes[i] >= firstAbove) || (below && bytes[i] <= lastBelow))
            return i;
    }
    return n;
}

}  // namespace virelo
