#include "common/byte_figures.h"

#include <algorithm>
#include <cstdlib>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace virelo {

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
            sums = _mm_add_epi64(sums, _mm_sad_epu8(v, zero));
            lows = _mm_min_epu8(lows, v);
            highs = _mm_max_epu8(highs, v);
        }
        figures.sum = _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_srli_si128(sums, 8));
        // Folded in halves down to one byte.
        lows = _mm_min_epu8(lows, _mm_srli_si128(lows, 8));
        highs = _mm_max_epu8(highs, _mm_srli_si128(highs, 8));
        lows = _mm_min_epu8(lows, _mm_srli_si128(lows, 4));
        highs = _mm_max_epu8(highs, _mm_srli_si128(highs, 4));
        lows = _mm_min_epu8(lows, _mm_srli_si128(lows, 2));
        highs = _mm_max_epu8(highs, _mm_srli_si128(highs, 2));
        lows = _mm_min_epu8(lows, _mm_srli_si128(lows, 1));
        highs = _mm_max_epu8(highs, _mm_srli_si128(highs, 1));
        figures.low = static_cast<uint8_t>(_mm_cvtsi128_si32(lows) & 0xFF);
        figures.high = static_cast<uint8_t>(_mm_cvtsi128_si32(highs) & 0xFF);
    }
#endif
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
        const __m128i c = _mm_set1_epi8(static_cast<char>(centre));
        __m128i sums = _mm_setzero_si128();
        for (; i + 16 <= n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            sums = _mm_add_epi64(sums, _mm_sad_epu8(v, c));
        }
        sum = _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_srli_si128(sums, 8));
    }
#endif
    for (; i < n; ++i)
        sum += std::abs(bytes[i] - centre);
    return sum;
}

}  // namespace virelo
