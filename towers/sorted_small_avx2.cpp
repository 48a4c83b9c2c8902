// Cases of 1 to 4 Blocks with AVX2, from the Blocks to the tallest tower in registers. Only the
// functions marked with the avx2 target use AVX2, so the program still runs on processors
// without it.
//
// Every dimension d of a Block is the a of two Placements, (d, first, second) and
// (d, second, first), first and second being the Block's other two dimensions in the Block's
// order; sorting the n = 3 * count dimensions therefore sorts the 2n Placements.
//
// Sort. A dimension's key is a signed 64-bit value: d in its upper half and, in its lower half,
// where first and second lie in the vectors of dimensions. Keys thus order as their d, and no
// two are equal. A fixed sorting network (Batcher's merge exchange, whose exchanges depend on n
// only) puts the n keys in descending order in scalar registers, with no branch on the data.
// Keys with equal d end in some order; the table does not depend on it.
//
// Rows. Sorted key t gives rows 2t and 2t + 1 of the table, a pair: a is d for both, b picks
// first and second out of the vectors of dimensions with the key's lower half as lane indices,
// and h is b with the two rows swapped. The rows are held four to a 128-bit vector: every step
// of the table waits on a broadcast of one lane, which takes one cycle within a 128-bit vector
// and several across the halves of a 256-bit one.
//
// Table. The pairs are folded in sorted order: once every pair before it is folded in, a pair's
// entries are complete, since every row it can rest on has a larger a and lies before it. Its
// entries are then folded into the rows of its own vector and of the vectors after it with the
// tests of the plain rule, a > a[i] and b > b[i], made into lane masks: AND with the mask turns
// an entry that fails into 0, and a signed max folds it into best. That equals the plain "if
// both tests hold and entry > best, best = entry" for every input, because best starts at 0 and
// only grows, so an entry counted as 0 never changes it. The a test also keeps the entries out
// of the rows before the pair and out of the pair itself. When no two dimensions are equal, the
// rows with a smaller a are exactly the rows after the pair, so the a test becomes a fixed lane
// mask, and no mask at all in the vectors after the pair's. Vector sums wrap modulo 2^32 like
// the plain loop's unsigned sums.
#include "sorted_small.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <utility>

namespace {

static_assert(sizeof(Block) == 3 * sizeof(std::int32_t), "the Blocks lie end to end");

constexpr int LANES = 8;
constexpr std::int32_t LOWEST = std::numeric_limits<std::int32_t>::min();

// Calls exchange(i, j) for every exchange of Batcher's merge exchange network for n keys, in
// order (Knuth, The Art of Computer Programming, Vol. 3, 5.2.2, Algorithm M); an exchange puts
// the larger key at i < j. REQUIRES: 2 <= n.
template <typename Exchange>
constexpr void merge_exchange(int n, Exchange exchange) {
    int t = 1;
    while ((1 << t) < n) ++t;
    for (int p = 1 << (t - 1); p > 0; p /= 2) {
        int q = 1 << (t - 1);
        int r = 0;
        int d = p;
        for (;;) {
            for (int i = 0; i + d < n; ++i) {
                if ((i & p) == r) exchange(i, i + d);
            }
            if (q == p) break;
            d = q - p;
            q /= 2;
            r = p;
        }
    }
}

struct Exchange {
    int larger, smaller;  // where the larger and the smaller key go
};

template <int N>
constexpr int EXCHANGES = [] {
    int count = 0;
    merge_exchange(N, [&](int, int) { ++count; });
    return count;
}();

template <int N>
constexpr std::array<Exchange, EXCHANGES<N>> NETWORK = [] {
    std::array<Exchange, EXCHANGES<N>> network{};
    int at = 0;
    merge_exchange(N, [&](int i, int j) { network[at++] = {i, j}; });
    return network;
}();

template <int N>
using Keys = std::array<std::int64_t, N>;

template <int N, std::size_t... E>
void sort_descending(Keys<N>& keys, std::index_sequence<E...>) {
    // The smaller by min and the larger by XOR: the compiler makes a conditional move of the
    // min, where a swap of both may become a branch, which the data would mispredict.
    const auto exchange = [&keys](Exchange e) {
        std::int64_t& larger = keys[e.larger];
        std::int64_t& smaller = keys[e.smaller];
        const std::int64_t low = std::min(larger, smaller);
        larger ^= smaller ^ low;
        smaller = low;
    };
    (exchange(NETWORK<N>[E]), ...);
}

// Dimension I of the Blocks: x, y, z of Block 0, then of Block 1, ...
template <int I>
std::int32_t dimension(const Block* blocks) {
    const Block& block = blocks[I / 3];
    return I % 3 == 0 ? block.x : I % 3 == 1 ? block.y : block.z;
}

// Where dimension i of n lies: lane i of the low vector of dimensions (the first eight), or,
// marked by bit 7, lane i - (n - 8) of the high vector (the last eight).
constexpr std::int64_t lane_of(int i, int n) {
    return i < LANES ? i : 0x80 | (i - (n - LANES));
}

// The lower half of dimension i's key: where its first other dimension lies in byte 0, where
// its second lies in byte 1.
constexpr std::int64_t partners(int i, int n) {
    const int block = i - i % 3;
    const int first = block + (i % 3 == 0 ? 1 : 0);
    const int second = block + (i % 3 == 2 ? 1 : 2);
    return lane_of(first, n) | lane_of(second, n) << 8;
}

template <int N, int... I>
Keys<N> sorted_keys(const Block* blocks, std::integer_sequence<int, I...>) {
    constexpr std::int64_t UPPER = std::int64_t{1} << 32;  // d * UPPER fits for every d
    Keys<N> keys = {(dimension<I>(blocks) * UPPER + partners(I, N))...};
    sort_descending<N>(keys, std::make_index_sequence<EXCHANGES<N>>{});
    return keys;
}

// The dimensions, in one vector when there are at most eight, else in two: the first eight and
// the last eight.
struct Dimensions {
    __m256i low, high;
};

template <int N>
__attribute__((target("avx2"))) Dimensions load_dimensions(const Block* blocks) {
    const char* bytes = reinterpret_cast<const char*>(blocks);
    if constexpr (N < LANES) {
        const __m256i live =
            _mm256_cmpgt_epi32(_mm256_set1_epi32(N), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        return {_mm256_maskload_epi32(reinterpret_cast<const int*>(bytes), live),
                _mm256_setzero_si256()};
    } else {
        return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes)),
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 4 * (N - LANES)))};
    }
}

// The rows of the table, four to a vector, in sorted order.
template <int X>
struct Rows {
    __m128i a[X], b[X], h[X];
    __m128i best[X];  // per row, the largest entry found so far that it can rest on, or 0
};

// Fills rows 4x to 4x + 3 from sorted keys 2x and 2x + 1 (0 past the last key: rows that no
// pair is taken from and no result is read from).
template <int N, int X>
__attribute__((target("avx2"))) void fill_rows(Rows<X>& rows, int x, const Keys<N>& keys,
                                               const Dimensions& dims) {
    const auto key = [&keys](int t) { return t < N ? static_cast<long long>(keys[t]) : 0LL; };
    const __m128i two = _mm_set_epi64x(key(2 * x + 1), key(2 * x));
    rows.a[x] = _mm_shuffle_epi32(two, _MM_SHUFFLE(3, 3, 1, 1));
    // Per row, byte 0 (row 2t) or 1 (row 2t + 1) of its key, both as the lane index (bits 0-2)
    // and as the mark of the high vector (bit 31).
    const __m128i pick =
        _mm_setr_epi8(0, -128, -128, 0, 1, -128, -128, 1, 8, -128, -128, 8, 9, -128, -128, 9);
    const __m256i at = _mm256_castsi128_si256(_mm_shuffle_epi8(two, pick));
    __m256i b = _mm256_permutevar8x32_epi32(dims.low, at);
    if constexpr (N > LANES) {
        b = _mm256_blendv_epi8(b, _mm256_permutevar8x32_epi32(dims.high, at),
                               _mm256_srai_epi32(at, 31));
    }
    rows.b[x] = _mm256_castsi256_si128(b);
    rows.h[x] = _mm_shuffle_epi32(rows.b[x], _MM_SHUFFLE(2, 3, 0, 1));
    rows.best[x] = _mm_setzero_si128();
}

// Folds the entries of a pair of rows, whose b are b1 and b2, into the rows of vector x that
// smaller_a selects: those whose a is smaller than the pair's.
template <int X>
__attribute__((target("avx2"))) void fold(Rows<X>& rows, int x, __m128i smaller_a, __m128i b1,
                                          __m128i entry1, __m128i b2, __m128i entry2) {
    const __m128i fits1 = _mm_and_si128(smaller_a, _mm_cmpgt_epi32(b1, rows.b[x]));
    const __m128i fits2 = _mm_and_si128(smaller_a, _mm_cmpgt_epi32(b2, rows.b[x]));
    rows.best[x] = _mm_max_epi32(
        rows.best[x], _mm_max_epi32(_mm_and_si128(fits1, entry1), _mm_and_si128(fits2, entry2)));
}

// Folds the pair of rows 2T and 2T + 1 of the K rows into the rows after it. Without EQUAL_A,
// no two pairs have the same a, so the rows with a smaller a than the pair's are exactly those
// after it, and the a test is left out.
template <bool EQUAL_A, int K, int T, int X>
__attribute__((target("avx2"))) void fold_pair(Rows<X>& rows) {
    constexpr int x = T / 2;
    constexpr int first = 2 * (T % 2) * 0x55;  // shuffles that copy row 2T, 2T + 1 to every lane
    constexpr int second = (2 * (T % 2) + 1) * 0x55;
    // The first vector holding a row after the pair.
    constexpr int from = T % 2 == 0 && 2 * T + 2 < K ? x : x + 1;
    if constexpr (from < X) {
        const __m128i entries = _mm_add_epi32(rows.best[x], rows.h[x]);
        const __m128i entry1 = _mm_shuffle_epi32(entries, first);
        const __m128i entry2 = _mm_shuffle_epi32(entries, second);
        const __m128i a = _mm_shuffle_epi32(rows.a[x], first);
        const __m128i b1 = _mm_shuffle_epi32(rows.b[x], first);
        const __m128i b2 = _mm_shuffle_epi32(rows.b[x], second);
#pragma GCC unroll 8
        for (int u = from; u < X; ++u) {
            const __m128i smaller_a = EQUAL_A  ? _mm_cmpgt_epi32(a, rows.a[u])
                                      : u == x ? _mm_setr_epi32(0, 0, -1, -1)  // the next pair
                                               : _mm_set1_epi32(-1);
            fold(rows, u, smaller_a, b1, entry1, b2, entry2);
        }
    }
}

template <bool EQUAL_A, int K, int X, int... T>
__attribute__((target("avx2"))) void fold_pairs(Rows<X>& rows, std::integer_sequence<int, T...>) {
    (fold_pair<EQUAL_A, K, T>(rows), ...);
}

// The largest entry of the K rows.
template <int K, int X>
__attribute__((target("avx2"))) std::int32_t tallest(const Rows<X>& rows) {
    const __m128i lowest = _mm_set1_epi32(LOWEST);
    __m128i tallest = lowest;
#pragma GCC unroll 8
    for (int x = 0; x < X; ++x) {
        __m128i entries = _mm_add_epi32(rows.best[x], rows.h[x]);
        if (x == X - 1 && K % 4 != 0) {
            // The lanes past the last row.
            entries = _mm_blend_epi32(lowest, entries, (1 << K % 4) - 1);
        }
        tallest = _mm_max_epi32(tallest, entries);
    }
    tallest = _mm_max_epi32(tallest, _mm_shuffle_epi32(tallest, _MM_SHUFFLE(1, 0, 3, 2)));
    tallest = _mm_max_epi32(tallest, _mm_shuffle_epi32(tallest, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(tallest);
}

template <int COUNT>
__attribute__((target("avx2"))) std::int32_t solve_small(const Block* blocks) {
    constexpr int N = 3 * COUNT;
    constexpr int K = 2 * N;
    constexpr int X = (K + 3) / 4;
    const Keys<N> keys = sorted_keys<N>(blocks, std::make_integer_sequence<int, N>{});
    const Dimensions dims = load_dimensions<N>(blocks);
    Rows<X> rows;
#pragma GCC unroll 8
    for (int x = 0; x < X; ++x) fill_rows<N>(rows, x, keys, dims);
    bool equal_a = false;  // two sorted keys in a row, and so two pairs, with the same d
    for (int t = 0; t + 1 < N; ++t) equal_a |= keys[t] >> 32 == keys[t + 1] >> 32;
    if (equal_a) {
        fold_pairs<true, K>(rows, std::make_integer_sequence<int, N>{});
    } else {
        fold_pairs<false, K>(rows, std::make_integer_sequence<int, N>{});
    }
    return tallest<K>(rows);
}

}  // namespace

__attribute__((target("avx2"))) std::int32_t solve_small_avx2(std::int32_t count,
                                                              const Block* blocks) {
    static_assert(SMALL_MAX_BLOCKS == 4, "one case for each count");
    switch (count) {
        case 1:
            return solve_small<1>(blocks);
        case 2:
            return solve_small<2>(blocks);
        case 3:
            return solve_small<3>(blocks);
        default:
            return solve_small<4>(blocks);
    }
}

#else

#include "sorted_solver.h"

// Not an x86 processor: cpu_has_avx2() is false, so solve_sorted never calls this.
std::int32_t solve_small_avx2(std::int32_t count, const Block* blocks) {
    return solve_sorted(count, blocks);
}

#endif
