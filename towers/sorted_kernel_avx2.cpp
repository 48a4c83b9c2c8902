// The stacking table with AVX2: a block of 24 consecutive entries at a time, one per lane of three
// vectors. Only the functions marked with the avx2 target use AVX2, so the program still runs on
// processors without it.
//
// For the row i in each lane it folds every j < i into best with the tests of the plain loop,
// a[j] > a[i] and b[j] > b[i], made into a lane mask of all ones or all zeros; AND with the mask
// turns the entry of a j that fails into 0, and a signed max folds it into best. That equals the
// plain rule "if both tests hold and entry j > best, best = entry j" for every input, because
// best starts at 0 and only grows, so an entry counted as 0 never changes it. The j fall into
// three ranges:
// - before the group of the block's first row (the first Placement with its a): since the columns
//   are sorted by descending a, a[j] is larger than the a of every row of the block, so the a
//   test always holds and is left out;
// - the rest of that group, before the block: the a test decides; when the whole block lies in
//   the group it fails in every lane, and the range is skipped;
// - the rows of the block, in order: row r is complete once the rows before it are folded in, so
//   its entry is then taken from its lane and folded into the lanes after it (the a test fails
//   for r itself and the lanes before it). Two neighbouring rows with equal a never rest on each
//   other, so such a pair takes both entries from one sum and shares its a test: the solver's
//   lists consist of such pairs, which halves the chain of steps that wait on one another.
// Loads and stores past the last row are masked, so nothing beyond k - 1 is touched.
#include "sorted_kernel.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <limits>

namespace {

constexpr std::int32_t LANES = 8;
constexpr std::int32_t VECTORS = 3;  // in one block
constexpr std::int32_t BLOCK_ROWS = LANES * VECTORS;

// Up to eight consecutive rows of the table, one per lane.
struct Rows {
    __m256i a, b, h;  // the rows' columns, 0 in the lanes past the last row
    __m256i best;     // per row, the largest entry found so far that it can rest on, or 0
};

__attribute__((target("avx2"))) __m256i all(std::int32_t value) {
    return _mm256_set1_epi32(value);
}

// All ones in the first count lanes (none when count <= 0), zeros in the rest.
__attribute__((target("avx2"))) __m256i first_lanes(std::int32_t count) {
    return _mm256_cmpgt_epi32(all(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

__attribute__((target("avx2"))) Rows load_rows(const std::int32_t* a, const std::int32_t* b,
                                               const std::int32_t* h, std::int32_t count) {
    const __m256i live = first_lanes(count);
    return {_mm256_maskload_epi32(a, live), _mm256_maskload_epi32(b, live),
            _mm256_maskload_epi32(h, live), _mm256_setzero_si256()};
}

// Folds entry into the rows whose b is smaller than b.
__attribute__((target("avx2"))) void fold_b(Rows& rows, __m256i b, __m256i entry) {
    const __m256i fits = _mm256_cmpgt_epi32(b, rows.b);
    rows.best = _mm256_max_epi32(rows.best, _mm256_and_si256(fits, entry));
}

// Folds entry into the rows that mask selects and whose b is smaller than b.
__attribute__((target("avx2"))) void fold_selected(Rows& rows, __m256i mask, __m256i b,
                                                   __m256i entry) {
    const __m256i fits = _mm256_and_si256(mask, _mm256_cmpgt_epi32(b, rows.b));
    rows.best = _mm256_max_epi32(rows.best, _mm256_and_si256(fits, entry));
}

// Folds the count rows of block[V], whose columns start at a and b, into block[V] and the vectors
// after it, in row order; a pair of rows with equal a shares one sum and one a test. (V is a
// template argument so that every index into the block is known when compiling and the block
// stays in registers.)
template <std::int32_t V>
__attribute__((target("avx2"))) void fold_own_rows(Rows (&block)[VECTORS], const std::int32_t* a,
                                                   const std::int32_t* b, std::int32_t count) {
    for (std::int32_t r = 0; r < count;) {
        const __m256i entries = _mm256_add_epi32(block[V].best, block[V].h);
        const __m256i a_r = all(a[r]);
        const __m256i b_r = all(b[r]);
        const __m256i entry = _mm256_permutevar8x32_epi32(entries, all(r));
        if (r + 1 < count && a[r + 1] == a[r]) {
            const __m256i next_b = all(b[r + 1]);
            const __m256i next_entry = _mm256_permutevar8x32_epi32(entries, all(r + 1));
            for (std::int32_t v = V; v < VECTORS; ++v) {
                const __m256i larger_a = _mm256_cmpgt_epi32(a_r, block[v].a);
                fold_selected(block[v], larger_a, b_r, entry);
                fold_selected(block[v], larger_a, next_b, next_entry);
            }
            r += 2;
        } else {
            for (std::int32_t v = V; v < VECTORS; ++v) {
                fold_selected(block[v], _mm256_cmpgt_epi32(a_r, block[v].a), b_r, entry);
            }
            r += 1;
        }
    }
}

// Stores the entries of the first count rows at table and returns the larger of tallest and
// each of them.
__attribute__((target("avx2"))) __m256i store_rows(const Rows& rows, std::int32_t count,
                                                   std::int32_t* table, __m256i tallest) {
    const __m256i live = first_lanes(count);
    const __m256i entries = _mm256_add_epi32(rows.best, rows.h);
    // A masked store is several times slower than a plain one on some processors.
    if (count == LANES) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(table), entries);
    } else {
        _mm256_maskstore_epi32(table, live, entries);
    }
    return _mm256_max_epi32(tallest, _mm256_blendv_epi8(tallest, entries, live));
}

__attribute__((target("avx2"))) std::int32_t largest_lane(__m256i v) {
    __m128i m = _mm_max_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    m = _mm_max_epi32(m, _mm_shuffle_epi32(m, 0x4e));
    m = _mm_max_epi32(m, _mm_shuffle_epi32(m, 0xb1));
    return _mm_cvtsi128_si32(m);
}

}  // namespace

__attribute__((target("avx2"))) std::int32_t fill_table_avx2(const std::int32_t* a,
                                                             const std::int32_t* b,
                                                             const std::int32_t* h, std::int32_t k,
                                                             std::int32_t* table) {
    __m256i tallest = all(std::numeric_limits<std::int32_t>::min());
    std::int32_t group = 0;  // the first Placement whose a equals that of the block's first row
    for (std::int32_t first = 0; first < k; first += BLOCK_ROWS) {
        const std::int32_t rows = k - first < BLOCK_ROWS ? k - first : BLOCK_ROWS;
        std::int32_t count[VECTORS];  // rows in each vector
        std::int32_t at[VECTORS];     // where they start; a valid place even when count is 0
        Rows block[VECTORS];
        for (std::int32_t v = 0; v < VECTORS; ++v) {
            const std::int32_t left = rows - LANES * v;
            count[v] = left < 0 ? 0 : left < LANES ? left : LANES;
            at[v] = first + (count[v] > 0 ? LANES * v : 0);
            block[v] = load_rows(a + at[v], b + at[v], h + at[v], count[v]);
        }
        if (first == 0 || a[first - 1] != a[first]) {
            group = first;
        } else {
            while (a[group] != a[first]) ++group;
        }

        for (std::int32_t j = 0; j < group; ++j) {
            for (Rows& rows_v : block) fold_b(rows_v, all(b[j]), all(table[j]));
        }
        if (a[first + rows - 1] != a[first]) {
            for (std::int32_t j = group; j < first; ++j) {
                for (Rows& rows_v : block) {
                    fold_selected(rows_v, _mm256_cmpgt_epi32(all(a[j]), rows_v.a), all(b[j]),
                                  all(table[j]));
                }
            }
        }
        static_assert(VECTORS == 3, "one call for each vector of the block");
        fold_own_rows<0>(block, a + at[0], b + at[0], count[0]);
        fold_own_rows<1>(block, a + at[1], b + at[1], count[1]);
        fold_own_rows<2>(block, a + at[2], b + at[2], count[2]);
        for (std::int32_t v = 0; v < VECTORS; ++v) {
            if (count[v] > 0) tallest = store_rows(block[v], count[v], table + at[v], tallest);
        }
    }
    return largest_lane(tallest);
}

#else

// Not an x86 processor: cpu_has_avx2() is false and this is never called.
std::int32_t fill_table_avx2(const std::int32_t* a, const std::int32_t* b, const std::int32_t* h,
                             std::int32_t k, std::int32_t* table) {
    return fill_table_portable(a, b, h, k, table);
}

#endif
