// The tiled order in which close_tiled relaxes a corner, and why it leaves the plain loop's
// corner.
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
//
// Step 1 reads m[r][mid] once per row and the row of mid once per mid, where the plain loop
// reads them anew for every entry: that differs only when m[mid][mid] > 0, which a graph without
// a positive cycle never has.
#pragma once

#include <cstdint>

// The side of a diagonal tile.
inline constexpr std::int32_t CLOSURE_TILE = 64;
