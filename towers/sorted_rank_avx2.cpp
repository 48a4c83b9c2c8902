// The ranks of a few values with AVX2: eight values at a time, one per lane, each compared with
// every value j in turn. Value j comes before the value in a lane when it is larger, or equal and
// earlier in the list (j smaller than the lane's index); the test yields all ones (-1) in the
// lanes where it holds, so subtracting it counts them. That is the count of rank_portable, whose
// two loops split the same test at j = i. Loads past the last value are masked, and the ranks of
// a last, partial vector are copied out one by one, so nothing beyond n - 1 is touched. (A masked
// store would be slow, and the solver reads the ranks at once, which a masked store delays.)
#include "sorted_kernel.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

__attribute__((target("avx2"))) void rank_avx2(const std::int32_t* values, std::int32_t n,
                                               std::int32_t* rank) {
    const __m256i lane_index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi32(1);
    for (std::int32_t first = 0; first < n; first += 8) {
        const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - first), lane_index);
        const __m256i mine = _mm256_maskload_epi32(values + first, live);
        // Per lane, its index minus j: positive while j is earlier than the lane.
        __m256i ahead = _mm256_add_epi32(lane_index, _mm256_set1_epi32(first));
        __m256i before = zero;
        for (std::int32_t j = 0; j < n; ++j) {
            const __m256i value = _mm256_set1_epi32(values[j]);
            const __m256i earlier = _mm256_cmpgt_epi32(ahead, zero);
            const __m256i comes_before =
                _mm256_or_si256(_mm256_cmpgt_epi32(value, mine),
                                _mm256_and_si256(_mm256_cmpeq_epi32(value, mine), earlier));
            before = _mm256_sub_epi32(before, comes_before);
            ahead = _mm256_sub_epi32(ahead, one);
        }
        if (n - first >= 8) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(rank + first), before);
        } else {
            alignas(32) std::int32_t lanes[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), before);
            for (std::int32_t i = 0; first + i < n; ++i) rank[first + i] = lanes[i];
        }
    }
}

#else

// Not an x86 processor: cpu_has_avx2() is false and this is never called.
void rank_avx2(const std::int32_t* values, std::int32_t n, std::int32_t* rank) {
    rank_portable(values, n, rank);
}

#endif
