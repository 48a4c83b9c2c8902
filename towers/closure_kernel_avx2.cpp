// The AVX2 closure path: the tile closer and the tile product of closure_kernel_blocked.h with
// 256-bit vectors of 8 entries, and a path of its own for the corners of cases of 1 to 4 Blocks.
// Only these functions are compiled for AVX2, so one program runs on every processor and takes
// this path where cpu_has_avx2() says so.
//
// The tile closer copies the tile into whole vectors, closes it there in the plain mid/row/column
// order 8 columns at a time, reading m[r][mid] once per row and the row of mid once per mid (see
// TileCloser), and copies it back. The product keeps a block of PRODUCT_ROWS rows by
// CLOSURE_STRIP columns in registers while it adds in the tile's entries k = 0, 1, ... and stores
// the block once: the same sums and maxima as relaxing in place. Vector adds wrap modulo 2^32
// like the plain loop's unsigned sums. Where a row of the corner ends inside a vector, its loads
// are masked and its stores masked or scalar, so nothing outside the corner is read or written.
#include "closure_kernel.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <algorithm>

#include "closure_kernel_blocked.h"
#include "closure_solver.h"

namespace {

// Rows of one register block of the product: 2 * 6 accumulators, 2 panel vectors and 2 spare
// registers fill the 16 vector registers.
constexpr std::int32_t PRODUCT_ROWS = 6;

// The lanes i < count of a vector (all when count >= 8, none when count <= 0).
__attribute__((target("avx2"))) __m256i lanes_below(std::int32_t count) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

__attribute__((target("avx2"))) __m256i relaxed(__m256i entry, __m256i to_mid, __m256i from_mid) {
    return _mm256_max_epi32(entry, _mm256_add_epi32(to_mid, from_mid));
}

__attribute__((target("avx2"))) __m256i load(const std::int32_t* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

__attribute__((target("avx2"))) void store(std::int32_t* at, __m256i value) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), value);
}

// The tile, copied into whole vectors: closing it there needs no masked store (slow on some
// processors) in the inner loop; lanes past the tile's side hold stale values that are never
// copied back.
alignas(32) std::int32_t tile[CLOSURE_TILE * CLOSURE_TILE];

// Closes the size x size entries of the copied tile, whose rows are VECTORS vectors long.
template <int VECTORS>
__attribute__((target("avx2"))) void close_copied(std::int32_t size) {
    constexpr std::int32_t STRIDE = 8 * VECTORS;
    for (std::int32_t mid = 0; mid < size; ++mid) {
        __m256i from_mid[VECTORS];
#pragma GCC unroll 8
        for (int v = 0; v < VECTORS; ++v) from_mid[v] = load(tile + mid * STRIDE + 8 * v);
        for (std::int32_t r = 0; r < size; ++r) {
            std::int32_t* row = tile + r * STRIDE;
            const __m256i to_mid = _mm256_set1_epi32(row[mid]);
#pragma GCC unroll 8
            for (int v = 0; v < VECTORS; ++v) {
                store(row + 8 * v, relaxed(load(row + 8 * v), to_mid, from_mid[v]));
            }
        }
    }
}

__attribute__((target("avx2"))) void close_tile_avx2(std::int32_t* m, std::int32_t start,
                                                     std::int32_t size) {
    const std::int32_t whole = size / 8 * 8;
    const std::int32_t vectors = (size + 7) / 8;
    const std::int32_t stride = 8 * vectors;
    const __m256i tail = lanes_below(size - whole);
    for (std::int32_t r = 0; r < size; ++r) {
        const std::int32_t* from = m + (start + r) * MAX_NODES + start;
        std::int32_t* to = tile + r * stride;
        for (std::int32_t q = 0; q < whole; q += 8) store(to + q, load(from + q));
        if (whole < size) store(to + whole, _mm256_maskload_epi32(from + whole, tail));
    }
    switch (vectors) {
        case 1:
            close_copied<1>(size);
            break;
        case 2:
            close_copied<2>(size);
            break;
        case 3:
            close_copied<3>(size);
            break;
        case 4:
            close_copied<4>(size);
            break;
        case 5:
            close_copied<5>(size);
            break;
        case 6:
            close_copied<6>(size);
            break;
        case 7:
            close_copied<7>(size);
            break;
        default:
            close_copied<CLOSURE_TILE / 8>(size);
            break;
    }
    for (std::int32_t r = 0; r < size; ++r) {
        const std::int32_t* from = tile + r * stride;
        std::int32_t* to = m + (start + r) * MAX_NODES + start;
        for (std::int32_t q = 0; q < whole; q += 8) store(to + q, load(from + q));
        for (std::int32_t q = whole; q < size; ++q) to[q] = from[q];
    }
}

// The product for rows [r, r + ROWS) and strip s. With EDGE, only the lanes where the masks low
// and high are set lie in the corner; masked stores are slow on some processors, so the strips
// that lie wholly in the corner use plain ones.
template <int ROWS, bool EDGE>
__attribute__((target("avx2"))) void multiply_block(const TileProduct& p, std::int32_t r,
                                                    std::int32_t s, __m256i low, __m256i high) {
    std::int32_t* out = p.m + r * MAX_NODES + s * CLOSURE_STRIP;
    const std::int32_t* to_tile = p.m + r * MAX_NODES + p.start;
    const std::int32_t* from_tile = p.panel + s * CLOSURE_TILE * CLOSURE_STRIP;
    __m256i acc_low[ROWS];
    __m256i acc_high[ROWS];
#pragma GCC unroll 8
    for (int i = 0; i < ROWS; ++i) {
        std::int32_t* at = out + i * MAX_NODES;
        acc_low[i] = EDGE ? _mm256_maskload_epi32(at, low) : load(at);
        acc_high[i] = EDGE ? _mm256_maskload_epi32(at + 8, high) : load(at + 8);
    }
#pragma GCC unroll 2
    for (std::int32_t k = 0; k < p.size; ++k) {
        const __m256i from_low = load(from_tile + k * CLOSURE_STRIP);
        const __m256i from_high = load(from_tile + k * CLOSURE_STRIP + 8);
#pragma GCC unroll 8
        for (int i = 0; i < ROWS; ++i) {
            const __m256i to_mid = _mm256_set1_epi32(to_tile[i * MAX_NODES + k]);
            acc_low[i] = relaxed(acc_low[i], to_mid, from_low);
            acc_high[i] = relaxed(acc_high[i], to_mid, from_high);
        }
    }
#pragma GCC unroll 8
    for (int i = 0; i < ROWS; ++i) {
        std::int32_t* at = out + i * MAX_NODES;
        if (EDGE) {
            _mm256_maskstore_epi32(at, low, acc_low[i]);
            _mm256_maskstore_epi32(at + 8, high, acc_high[i]);
        } else {
            store(at, acc_low[i]);
            store(at + 8, acc_high[i]);
        }
    }
}

template <int ROWS>
__attribute__((target("avx2"))) void multiply_rows(const TileProduct& p, std::int32_t r,
                                                   std::int32_t strip_begin,
                                                   std::int32_t strip_end) {
    for (std::int32_t s = strip_begin; s < strip_end; ++s) {
        const std::int32_t width = p.n - s * CLOSURE_STRIP;
        if (width >= CLOSURE_STRIP) {
            multiply_block<ROWS, false>(p, r, s, __m256i(), __m256i());
        } else {
            multiply_block<ROWS, true>(p, r, s, lanes_below(width), lanes_below(width - 8));
        }
    }
}

__attribute__((target("avx2"))) void multiply_avx2(const TileProduct& p, std::int32_t row_begin,
                                                   std::int32_t row_end, std::int32_t strip_begin,
                                                   std::int32_t strip_end) {
    std::int32_t r = row_begin;
    for (; r + PRODUCT_ROWS <= row_end; r += PRODUCT_ROWS) {
        multiply_rows<PRODUCT_ROWS>(p, r, strip_begin, strip_end);
    }
    switch (row_end - r) {
        case 1:
            multiply_rows<1>(p, r, strip_begin, strip_end);
            break;
        case 2:
            multiply_rows<2>(p, r, strip_begin, strip_end);
            break;
        case 3:
            multiply_rows<3>(p, r, strip_begin, strip_end);
            break;
        case 4:
            multiply_rows<4>(p, r, strip_begin, strip_end);
            break;
        case 5:
            multiply_rows<5>(p, r, strip_begin, strip_end);
            break;
        default:
            break;
    }
}

// The corners of cases of 1 to 4 Blocks, the most common ones, have N = 5, 8, 11 or 14 nodes. For
// them the tiled path spends more on moving entries (the fill of the matrix, the copy of the tile
// and back) than on relaxing them; so the fit graph is built in registers, closed there and
// stored once.
//
// Shuffles that cross the two 128-bit halves of a vector are slow (several cycles), and every
// relaxation needs m[r][mid] in all lanes; so a vector holds two rows, 2p in its low half and
// 2p + 1 in its high half, 4 columns (one slice) of each, and the broadcast of m[r][mid] within
// each half is a single in-half shuffle. The slices of a row start at columns 0, 4, 8, ..., and
// the last one holds the last 4 columns, so it may overlap the one before it; overlapping lanes
// hold the same entry and take the same sums, so they stay equal. With an odd N the high half of
// the last pair repeats row N - 1 and is never stored. The corner stays in registers (those that
// do not fit are spilled by the compiler) through all N steps of the plain mid/row/column order,
// reading m[r][mid] once per row and the row of mid once per mid, as the tile closer does.
constexpr std::int32_t SLICE = 4;

constexpr std::int32_t slice_count(std::int32_t n) {
    return (n + SLICE - 1) / SLICE;
}

constexpr std::int32_t slice_offset(std::int32_t slice, std::int32_t n) {
    return slice < slice_count(n) - 1 ? SLICE * slice : n - SLICE;
}

__attribute__((target("avx2"))) void store_slice(std::int32_t* at, __m128i value) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), value);
}

// Columns [v, v + 4) of the fit graph of k Orientations, as the fit test reads them: an
// Orientation's column holds its sides; the terminals' columns hold INT32_MIN, on which no
// Orientation fits, and are marked in top (column k) and ground (column k + 1).
struct ColumnSlice {
    __m128i lo;
    __m128i hi;
    __m128i top;
    __m128i ground;
};

// Reads lo and hi only below k.
__attribute__((target("avx2"))) ColumnSlice column_slice(const std::int32_t* lo,
                                                         const std::int32_t* hi, std::int32_t k,
                                                         std::int32_t v) {
    const __m128i column = _mm_add_epi32(_mm_set1_epi32(v), _mm_setr_epi32(0, 1, 2, 3));
    const __m128i orientation = _mm_cmpgt_epi32(_mm_set1_epi32(k), column);
    const __m128i none = _mm_andnot_si128(orientation, _mm_set1_epi32(INT32_MIN));
    return {_mm_or_si128(_mm_maskload_epi32(lo + v, orientation), none),
            _mm_or_si128(_mm_maskload_epi32(hi + v, orientation), none),
            _mm_cmpeq_epi32(column, _mm_set1_epi32(k)),
            _mm_cmpeq_epi32(column, _mm_set1_epi32(k + 1))};
}

// The k Orientations of a case and the values its terminals' self-entries keep.
struct FitGraph {
    const std::int32_t* lo;
    const std::int32_t* hi;
    const std::int32_t* height;
    std::int32_t k;
    std::int32_t self_top;
    std::int32_t self_ground;
};

// Row r of the fit graph g in the columns of slice (see fill_fit_graph).
__attribute__((target("avx2"))) __m128i graph_slice(const FitGraph& g, const ColumnSlice& slice,
                                                    std::int32_t r) {
    const __m128i no_edge = _mm_set1_epi32(NO_EDGE);
    if (r < g.k) {
        const __m128i fits = _mm_and_si128(_mm_cmpgt_epi32(slice.lo, _mm_set1_epi32(g.lo[r])),
                                           _mm_cmpgt_epi32(slice.hi, _mm_set1_epi32(g.hi[r])));
        return _mm_blendv_epi8(no_edge, _mm_set1_epi32(g.height[r]),
                               _mm_or_si128(fits, slice.ground));
    }
    if (r == g.k) {
        return _mm_blendv_epi8(_mm_and_si128(slice.ground, no_edge), _mm_set1_epi32(g.self_top),
                               slice.top);
    }
    return _mm_blendv_epi8(no_edge, _mm_set1_epi32(g.self_ground), slice.ground);
}

template <std::int32_t N>
struct SmallCorner {
    static constexpr std::int32_t SLICES = slice_count(N);
    static constexpr std::int32_t PAIRS = (N + 1) / 2;
    __m256i pair[PAIRS][SLICES];
};

// Entry LANE of each half of pair, in all four lanes of that half.
template <int LANE>
__attribute__((target("avx2"))) __m256i broadcast_in_halves(__m256i pair) {
    return _mm256_shuffle_epi32(pair, LANE * 0x55);
}

template <std::int32_t N>
__attribute__((target("avx2"))) void build_small(SmallCorner<N>& c, const FitGraph& g) {
#pragma GCC unroll 4
    for (std::int32_t i = 0; i < c.SLICES; ++i) {
        const ColumnSlice slice = column_slice(g.lo, g.hi, g.k, slice_offset(i, N));
#pragma GCC unroll 16
        for (std::int32_t p = 0; p < c.PAIRS; ++p) {
            c.pair[p][i] = _mm256_set_m128i(graph_slice(g, slice, std::min(2 * p + 1, N - 1)),
                                            graph_slice(g, slice, 2 * p));
        }
    }
}

template <std::int32_t N>
__attribute__((target("avx2"))) void close_small(SmallCorner<N>& c) {
#pragma GCC unroll 16
    for (std::int32_t mid = 0; mid < N; ++mid) {
        const std::int32_t mid_slice = std::min(mid / SLICE, c.SLICES - 1);
        const std::int32_t lane = mid - slice_offset(mid_slice, N);
        // Row mid in both halves, before this step changes it.
        __m256i from_mid[c.SLICES];
#pragma GCC unroll 4
        for (std::int32_t i = 0; i < c.SLICES; ++i) {
            const __m256i both = c.pair[mid / 2][i];
            from_mid[i] = mid % 2 ? _mm256_permute2x128_si256(both, both, 0x11)
                                  : _mm256_permute2x128_si256(both, both, 0x00);
        }
#pragma GCC unroll 16
        for (std::int32_t p = 0; p < c.PAIRS; ++p) {
            const __m256i row = c.pair[p][mid_slice];
            __m256i to_mid;
            switch (lane) {
                case 0:
                    to_mid = broadcast_in_halves<0>(row);
                    break;
                case 1:
                    to_mid = broadcast_in_halves<1>(row);
                    break;
                case 2:
                    to_mid = broadcast_in_halves<2>(row);
                    break;
                default:
                    to_mid = broadcast_in_halves<3>(row);
                    break;
            }
#pragma GCC unroll 4
            for (std::int32_t i = 0; i < c.SLICES; ++i) {
                c.pair[p][i] = relaxed(c.pair[p][i], to_mid, from_mid[i]);
            }
        }
    }
}

template <std::int32_t N>
__attribute__((target("avx2"))) void store_small(std::int32_t* m, const SmallCorner<N>& c) {
#pragma GCC unroll 16
    for (std::int32_t p = 0; p < c.PAIRS; ++p) {
        std::int32_t* low = m + 2 * p * MAX_NODES;
#pragma GCC unroll 4
        for (std::int32_t i = 0; i < c.SLICES; ++i) {
            const std::int32_t offset = slice_offset(i, N);
            store_slice(low + offset, _mm256_castsi256_si128(c.pair[p][i]));
            if (2 * p + 1 < N) {
                store_slice(low + MAX_NODES + offset, _mm256_extracti128_si256(c.pair[p][i], 1));
            }
        }
    }
}

template <std::int32_t N>
__attribute__((target("avx2"))) void close_small_graph(std::int32_t* m, const std::int32_t* lo,
                                                       const std::int32_t* hi,
                                                       const std::int32_t* height) {
    constexpr std::int32_t k = N - 2;
    const FitGraph g = {lo, hi, height, k, m[k * MAX_NODES + k], m[(k + 1) * MAX_NODES + k + 1]};
    SmallCorner<N> c;
    build_small(c, g);
    close_small(c);
    store_small(m, c);
}

}  // namespace

__attribute__((target("avx2"))) void close_fit_graph_avx2(std::int32_t* m, const std::int32_t* lo,
                                                          const std::int32_t* hi,
                                                          const std::int32_t* height,
                                                          std::int32_t k) {
    switch (k + 2) {
        case 5:
            close_small_graph<5>(m, lo, hi, height);
            break;
        case 8:
            close_small_graph<8>(m, lo, hi, height);
            break;
        case 11:
            close_small_graph<11>(m, lo, hi, height);
            break;
        case 14:
            close_small_graph<14>(m, lo, hi, height);
            break;
        default:
            fill_fit_graph(m, lo, hi, height, k);
            close_weights_avx2(m, k + 2);
            break;
    }
}

void close_weights_avx2(std::int32_t* m, std::int32_t n) {
    close_tiled(m, n, close_tile_avx2, multiply_avx2);
}

#else

// Not an x86 processor: cpu_has_avx2() is false and these are never called.
void close_fit_graph_avx2(std::int32_t* m, const std::int32_t* lo, const std::int32_t* hi,
                          const std::int32_t* height, std::int32_t k) {
    close_fit_graph_portable(m, lo, hi, height, k);
}

void close_weights_avx2(std::int32_t* m, std::int32_t n) {
    close_weights_portable(m, n);
}

#endif
