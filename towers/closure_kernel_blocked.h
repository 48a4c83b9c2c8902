// The tiled order in which both closure paths relax the corner, and the two steps that each path
// supplies to it (plain C++ in closure_kernel_portable.cpp, AVX2 in closure_kernel_avx2.cpp).
//
// The corner is cut into diagonal tiles of CLOSURE_TILE nodes. For each tile, in order:
//   1. the tile itself is closed in the plain mid/row/column order;
//   2. the rest of the tile's rows (its row panel) take the product with the closed tile: for row
//      r of the tile and column q outside it, m[r][q] = max(m[r][q], m[r][k] + m[k][q]) over the
//      tile's nodes k;
//   3. every row outside the tile takes the product of its entries in the tile's columns (its
//      column panel) with the tile's rows, in every column, the tile's own included.
// That is each relaxation of the plain loop once, n^3 in all, in the order of the textbook tiled
// form of the Floyd-Warshall algorithm. Without a positive cycle the plain loop leaves in m[r][q]
// the greatest weight of a walk of at least one edge from r to q, and so does this order: every
// value it stores is the weight of such a walk, and every walk's weight is reached once the last
// tile is done. Step 3 reads column panel entries that it may already have raised; that changes
// nothing, because the closed tile T has T (x) T <= T: the raised panel C + C (x) T gives the same
// products with T and with the raised row panel as C does ("+" is max, "(x)" the max-plus
// product). Stored values never fall below the entries they replace, so with entries of at least
// -10^9 and greatest walk weights below 10^9 no sum leaves the 32-bit range.
#pragma once

#include <cstdint>

// The side of a diagonal tile: a multiple of CLOSURE_STRIP.
constexpr std::int32_t CLOSURE_TILE = 64;
// The width of one column strip of a packed row panel.
constexpr std::int32_t CLOSURE_STRIP = 16;

// Closes the size x size tile whose top-left entry is m[start][start] in the plain mid/row/column
// order, touching nothing else. It may read m[r][mid] once per row and the row of mid once per
// mid, where the plain loop reads them anew for every entry: that differs only when
// m[mid][mid] > 0 or a sum wraps, never in a graph of the kind the closure paths are exact for.
// REQUIRES: 1 <= size <= CLOSURE_TILE, start + size <= MAX_NODES.
using TileCloser = void (*)(std::int32_t* m, std::int32_t start, std::int32_t size);

// One tile's factors for the products of steps 2 and 3.
struct TileProduct {
    std::int32_t* m;     // the matrix, row stride MAX_NODES
    std::int32_t n;      // the corner's side: columns at or past n are never read or written
    std::int32_t start;  // the tile's first node
    std::int32_t size;   // the tile's side
    // The tile's rows, copied column strip by column strip: entry (start + k, strip *
    // CLOSURE_STRIP + lane) is panel[(strip * CLOSURE_TILE + k) * CLOSURE_STRIP + lane]. Lanes past
    // column n hold 0.
    const std::int32_t* panel;
};

// For rows r in [row_begin, row_end) and each column q < p.n of the strips [strip_begin,
// strip_end): m[r][q] = max(m[r][q], m[r][p.start + k] + panel entry (k, q)) over k < p.size, sums
// wrapping modulo 2^32. When the strips cover the tile's own columns, an entry m[r][p.start +
// k] may be read before or after the same call raises it.
using ProductStep = void (*)(const TileProduct& p, std::int32_t row_begin, std::int32_t row_end,
                             std::int32_t strip_begin, std::int32_t strip_end);

// Closes the n x n corner of m with close_tile and multiply in the tiled order above.
// REQUIRES: 0 <= n <= MAX_NODES.
void close_tiled(std::int32_t* m, std::int32_t n, TileCloser close_tile, ProductStep multiply);
