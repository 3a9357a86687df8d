#include "events/window_sums.h"

#include <algorithm>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace virelo {
namespace {

int32_t WindowSum(const int64_t* ends, const int64_t* starts, int64_t i) {
    return static_cast<int32_t>(ends[i] - starts[i]);
}

#if defined(__SSE2__)
// The sums of windows i..i + 3, as four 32-bit lanes.
__m128i FourWindows(const int64_t* ends, const int64_t* starts, int64_t i) {
    auto load = [](const int64_t* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    const __m128i low = _mm_sub_epi64(load(ends + i), load(starts + i));
    const __m128i high = _mm_sub_epi64(load(ends + i + 2), load(starts + i + 2));
    // The low halves of the four 64-bit differences side by side.
    return _mm_unpacklo_epi64(_mm_shuffle_epi32(low, 0x08), _mm_shuffle_epi32(high, 0x08));
}

// a in the lanes where choose is set, b in the others.
__m128i Chosen(__m128i choose, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(choose, a), _mm_andnot_si128(choose, b));
}
#endif

}  // namespace

int64_t FirstHighestWindow(const int64_t* ends, const int64_t* starts, int64_t first,
                           int64_t last) {
    int32_t highest = WindowSum(ends, starts, first);
    int64_t at = first;
    int64_t i = first + 1;
#if defined(__SSE2__)
    // In one pass: each lane keeps its highest and where it first met it
    // (counted from first), then the lanes' first place of their highest.
    if (i + 3 <= last) {
        __m128i highests = _mm_set1_epi32(highest);
        __m128i places = _mm_setzero_si128();
        __m128i place = _mm_setr_epi32(1, 2, 3, 4);
        const __m128i four = _mm_set1_epi32(4);
        for (; i + 3 <= last; i += 4) {
            const __m128i sums = FourWindows(ends, starts, i);
            const __m128i greater = _mm_cmpgt_epi32(sums, highests);
            highests = Chosen(greater, sums, highests);
            places = Chosen(greater, place, places);
            place = _mm_add_epi32(place, four);
        }
        alignas(16) int32_t laneHighest[4], lanePlace[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(laneHighest), highests);
        _mm_store_si128(reinterpret_cast<__m128i*>(lanePlace), places);
        for (int lane = 0; lane < 4; ++lane) {
            if (laneHighest[lane] > highest ||
                (laneHighest[lane] == highest && first + lanePlace[lane] < at)) {
                highest = laneHighest[lane];
                at = first + lanePlace[lane];
            }
        }
    }
#endif
    for (; i <= last; ++i) {
        const int32_t sum = WindowSum(ends, starts, i);
        if (sum > highest) {
            highest = sum;
            at = i;
        }
    }
    return at;
}

int64_t FirstWindowBelow(const int64_t* ends, const int64_t* starts, int64_t from, int64_t end,
                         int step, int64_t limit) {
    // Sums lie within 32 bits: a limit beyond them is met by all or none.
    const auto bound = static_cast<int32_t>(std::clamp<int64_t>(limit, INT32_MIN, INT32_MAX));
    if (limit > INT32_MAX)
        return from;
    if (limit <= INT32_MIN)
        return end;
    int64_t i = from;
#if defined(__SSE2__)
    const __m128i bounds = _mm_set1_epi32(bound);
    if (step > 0) {
        for (; i + 3 < end; i += 4) {
            const int lanes = _mm_movemask_ps(
                _mm_castsi128_ps(_mm_cmpgt_epi32(bounds, FourWindows(ends, starts, i))));
            if (lanes != 0)
                return i + std::countr_zero(static_cast<unsigned>(lanes));
        }
    } else {
        for (; i - 3 > end; i -= 4) {
            const int lanes = _mm_movemask_ps(
                _mm_castsi128_ps(_mm_cmpgt_epi32(bounds, FourWindows(ends, starts, i - 3))));
            if (lanes != 0)
                return i - 3 + (std::bit_width(static_cast<unsigned>(lanes)) - 1);
        }
    }
#endif
    for (; i != end; i += step) {
        if (WindowSum(ends, starts, i) < bound)
            return i;
    }
    return end;
}

}  // namespace virelo
