// The tiled closure of closure_tiled.h and the fit-graph fill, in generic vectors: one source,
// built once per kernel target.
//
// Step 1 copies the tile into whole vectors, closes it there in the plain mid/row/column order a
// vector of columns at a time, and copies it back. The products of steps 2 and 3 read the tile's
// rows from a copy packed strip by strip (the panel) and keep a block of PRODUCT_ROWS rows by
// one strip in registers while they add in the tile's entries k = 0, 1, ...; the block is stored
// once: the same sums and maxima as relaxing in place. Where the corner ends inside a strip, the
// block works on a copy of the entries inside the corner, so nothing outside it is read or
// written. Sums wrap modulo 2^32 like the plain loop's.
#include "closure_tiled.h"

#include <algorithm>

#include "closure_kernels.h"
#include "simd.h"

namespace KERNEL_TARGET {
namespace {

using I32 = simd::Vector<std::int32_t>;
constexpr std::int32_t LANES = simd::LANES_OF<I32>;
// The columns of one strip: two vectors.
constexpr std::int32_t STRIP = 2 * LANES;
// The rows of one register block of the product: two accumulators per row, the strip's two
// panel vectors and a broadcast entry fill the vector registers.
constexpr std::int32_t PRODUCT_ROWS = (simd::VECTOR_REGISTERS - 4) / 2;
constexpr std::int32_t PANEL_STRIPS = (MAX_NODES + STRIP - 1) / STRIP;
static_assert(CLOSURE_TILE % STRIP == 0, "tiles start at the start of a strip");

I32 relaxed(I32 entry, I32 to_mid, I32 from_mid) {
    return simd::max(entry, simd::wrapping_add(to_mid, from_mid));
}

// The tile, copied into whole vectors: lanes past the tile's side hold stale values that are
// never copied back.
alignas(64) std::int32_t tile[CLOSURE_TILE * CLOSURE_TILE];

// Closes the size x size entries of the copied tile, whose rows are VECTORS vectors long.
template <int VECTORS>
void close_copied(std::int32_t size) {
    constexpr std::int32_t STRIDE = LANES * VECTORS;
    for (std::int32_t mid = 0; mid < size; ++mid) {
        I32 from_mid[VECTORS];
        for (int v = 0; v < VECTORS; ++v) {
            from_mid[v] = simd::load<I32>(tile + mid * STRIDE + LANES * v);
        }
        for (std::int32_t r = 0; r < size; ++r) {
            std::int32_t* row = tile + r * STRIDE;
            const I32 to_mid = simd::splat<I32>(row[mid]);
            for (int v = 0; v < VECTORS; ++v) {
                std::int32_t* at = row + LANES * v;
                simd::store(at, relaxed(simd::load<I32>(at), to_mid, from_mid[v]));
            }
        }
    }
}

void close_tile(std::int32_t* m, std::int32_t start, std::int32_t size) {
    const std::int32_t vectors = (size + LANES - 1) / LANES;
    const std::int32_t stride = LANES * vectors;
    for (std::int32_t r = 0; r < size; ++r) {
        const std::int32_t* from = m + (start + r) * MAX_NODES + start;
        for (std::int32_t q = 0; q < size; ++q) tile[r * stride + q] = from[q];
    }
    simd::with_constant<1, CLOSURE_TILE / LANES>(
        vectors, [size](auto v) { close_copied<decltype(v)::value>(size); });
    for (std::int32_t r = 0; r < size; ++r) {
        std::int32_t* to = m + (start + r) * MAX_NODES + start;
        for (std::int32_t q = 0; q < size; ++q) to[q] = tile[r * stride + q];
    }
}

// The current tile's rows, copied strip by strip: entry (start + k, strip * STRIP + lane) is
// panel[(strip * CLOSURE_TILE + k) * STRIP + lane]. Lanes past the corner hold 0.
alignas(64) std::int32_t panel[PANEL_STRIPS * CLOSURE_TILE * STRIP];

// Copies strips [strip_begin, strip_end) of the size rows from start into the panel.
void pack_panel(const std::int32_t* m, std::int32_t n, std::int32_t start, std::int32_t size,
                std::int32_t strip_begin, std::int32_t strip_end) {
    for (std::int32_t s = strip_begin; s < strip_end; ++s) {
        const std::int32_t first = s * STRIP;
        const std::int32_t width = std::min(STRIP, n - first);
        for (std::int32_t k = 0; k < size; ++k) {
            const std::int32_t* from = m + (start + k) * MAX_NODES + first;
            std::int32_t* to = panel + (s * CLOSURE_TILE + k) * STRIP;
            std::int32_t lane = 0;
            for (; lane < width; ++lane) to[lane] = from[lane];
            for (; lane < STRIP; ++lane) to[lane] = 0;
        }
    }
}

// One tile's factors for the products of steps 2 and 3.
struct TileProduct {
    std::int32_t* m;
    std::int32_t n;      // the corner's side
    std::int32_t start;  // the tile's first node
    std::int32_t size;   // the tile's side
};

// For the ROWS rows of STRIP entries at out (row stride out_stride): entry q of row i becomes the
// max of itself and to_tile[i * MAX_NODES + k] + panel entry (k, strip * STRIP + q) over k < size.
template <int ROWS>
void multiply_block(std::int32_t* out, std::int32_t out_stride, const std::int32_t* to_tile,
                    std::int32_t strip, std::int32_t size) {
    const std::int32_t* from_tile = panel + strip * CLOSURE_TILE * STRIP;
    I32 low[ROWS];
    I32 high[ROWS];
    for (int i = 0; i < ROWS; ++i) {
        low[i] = simd::load<I32>(out + i * out_stride);
        high[i] = simd::load<I32>(out + i * out_stride + LANES);
    }
    for (std::int32_t k = 0; k < size; ++k) {
        const I32 from_low = simd::load<I32>(from_tile + k * STRIP);
        const I32 from_high = simd::load<I32>(from_tile + k * STRIP + LANES);
        for (int i = 0; i < ROWS; ++i) {
            const I32 to_mid = simd::splat<I32>(to_tile[i * MAX_NODES + k]);
            low[i] = relaxed(low[i], to_mid, from_low);
            high[i] = relaxed(high[i], to_mid, from_high);
        }
    }
    for (int i = 0; i < ROWS; ++i) {
        simd::store(out + i * out_stride, low[i]);
        simd::store(out + i * out_stride + LANES, high[i]);
    }
}

// The product for rows [r, r + ROWS) in the strips [strip_begin, strip_end).
template <int ROWS>
void multiply_rows(const TileProduct& p, std::int32_t r, std::int32_t strip_begin,
                   std::int32_t strip_end) {
    const std::int32_t* to_tile = p.m + r * MAX_NODES + p.start;
    for (std::int32_t s = strip_begin; s < strip_end; ++s) {
        std::int32_t* out = p.m + r * MAX_NODES + s * STRIP;
        const std::int32_t width = p.n - s * STRIP;
        if (width >= STRIP) {
            multiply_block<ROWS>(out, MAX_NODES, to_tile, s, p.size);
            continue;
        }
        // The corner ends inside this strip.
        std::int32_t edge[ROWS * STRIP] = {};
        for (int i = 0; i < ROWS; ++i) {
            for (std::int32_t q = 0; q < width; ++q) edge[i * STRIP + q] = out[i * MAX_NODES + q];
        }
        multiply_block<ROWS>(edge, STRIP, to_tile, s, p.size);
        for (int i = 0; i < ROWS; ++i) {
            for (std::int32_t q = 0; q < width; ++q) out[i * MAX_NODES + q] = edge[i * STRIP + q];
        }
    }
}

// For rows r in [row_begin, row_end) and each column q < p.n of the strips [strip_begin,
// strip_end): m[r][q] = max(m[r][q], m[r][p.start + k] + panel entry (k, q)) over k < p.size. When
// the strips cover the tile's own columns, an entry m[r][p.start + k] may be read before or after
// the same call raises it (see closure_tiled.h).
void multiply(const TileProduct& p, std::int32_t row_begin, std::int32_t row_end,
              std::int32_t strip_begin, std::int32_t strip_end) {
    std::int32_t r = row_begin;
    for (; r + PRODUCT_ROWS <= row_end; r += PRODUCT_ROWS) {
        multiply_rows<PRODUCT_ROWS>(p, r, strip_begin, strip_end);
    }
    if (r == row_end) return;
    simd::with_constant<1, PRODUCT_ROWS - 1>(row_end - r, [&](auto rows) {
        multiply_rows<decltype(rows)::value>(p, r, strip_begin, strip_end);
    });
}

}  // namespace

// With m declared apart from the Orientations, the compiler vectorises the rows without checking
// for overlap first.
void fill_fit_graph(std::int32_t* __restrict m, const std::int32_t* lo, const std::int32_t* hi,
                    const std::int32_t* height, std::int32_t k) {
    const std::int32_t s = k;      // top terminal
    const std::int32_t t = k + 1;  // ground terminal
    for (std::int32_t u = 0; u < k; ++u) {
        std::int32_t* row = m + u * MAX_NODES;
        for (std::int32_t v = 0; v < k; ++v) {
            // All ones when u rests on v. Without a branch: whether u fits follows no pattern a
            // predictor could learn.
            const std::int32_t fits = -static_cast<std::int32_t>((lo[u] < lo[v]) & (hi[u] < hi[v]));
            row[v] = (height[u] & fits) | (NO_EDGE & ~fits);
        }
        row[s] = NO_EDGE;
        row[t] = height[u];
        m[s * MAX_NODES + u] = 0;
        m[t * MAX_NODES + u] = NO_EDGE;
    }
    m[s * MAX_NODES + t] = NO_EDGE;
    m[t * MAX_NODES + s] = NO_EDGE;
}

void close_tiled(std::int32_t* m, std::int32_t n) {
    const std::int32_t strips = (n + STRIP - 1) / STRIP;
    for (std::int32_t start = 0; start < n; start += CLOSURE_TILE) {
        const std::int32_t size = std::min(CLOSURE_TILE, n - start);
        const std::int32_t end = start + size;
        close_tile(m, start, size);
        if (size == n) return;
        // The tile's own strips are [first, last).
        const std::int32_t first = start / STRIP;
        const std::int32_t last = (end + STRIP - 1) / STRIP;
        const TileProduct p = {m, n, start, size};
        // Step 2 reads the row panel from the copy as it was before the step.
        pack_panel(m, n, start, size, 0, strips);
        multiply(p, start, end, 0, first);
        multiply(p, start, end, last, strips);
        pack_panel(m, n, start, size, 0, first);
        pack_panel(m, n, start, size, last, strips);
        multiply(p, 0, start, 0, strips);
        multiply(p, end, n, 0, strips);
    }
}

}  // namespace KERNEL_TARGET
