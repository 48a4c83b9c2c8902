// The closure solver's kernels: filling a case's fit graph into the corner of the weight matrix
// and closing that corner. Each kernel source is built once per kernel target, and the table
// CLOSURE_PATHS holds one path per target; the plain closure, for the cases the fast orders are
// not proven for, is built once.
//
// A corner of side n is the n x n entries at the top left of a matrix m with row stride
// MAX_NODES. The fit graph of k Orientations lo[i] <= hi[i] with height[i], a top terminal
// s = k and a ground terminal t = k + 1 has these entries: (u, v) of two Orientations is height[u]
// if lo[u] < lo[v] and hi[u] < hi[v], else NO_EDGE; (u, s) = NO_EDGE, (s, u) = 0,
// (u, t) = height[u], (t, u) = NO_EDGE, (s, t) = (t, s) = NO_EDGE. The self-entries (s, s) and
// (t, t) keep the values they have.
//
// The closure of a corner is what the plain loop leaves in it: for mid, then row r, then column
// q, each from 0 to n - 1, m[r][q] = max(m[r][q], m[r][mid] + m[mid][q]), the sum wrapping modulo
// 2^32 and m[r][mid] read anew for every q. The fast paths relax in other orders (closure_tiled.h
// and closure_lanes.cpp say which); they leave the same corner whenever it holds a graph without
// a positive cycle, with entries of at least -10^9 and greatest walk weights below 10^9, as the
// fit graph of positive dimensions and a tower lower than 10^9 is. On other corners they still
// run without undefined behaviour, but may leave another matrix.
//
// Every kernel touches nothing outside the corner it is given.
#pragma once

#include <cstdint>

#include "closure_limits.h"
#include "closure_tall.h"
#include "kernel_targets.h"

// The kernels' function types, each written once: the per-target declarations and the table's
// members are made from them.
using FillFitGraph = void(std::int32_t* m, const std::int32_t* lo, const std::int32_t* hi,
                          const std::int32_t* height, std::int32_t k);
using CloseTiled = void(std::int32_t* m, std::int32_t n);
using CloseLanes = void(std::int32_t count, std::int32_t cases, const Block* const* blocks,
                        std::int32_t* heights, std::int32_t* diagonals, std::int32_t keep,
                        std::int32_t* corner);
using CloseTallLanes = void(std::int32_t count, std::int32_t cases, const Block* const* blocks,
                            std::int64_t* heights, std::int32_t* diagonals, std::int32_t keep,
                            std::int32_t* corner);

#define DECLARE_CLOSURE_KERNELS(target, feature, vector_bytes) \
    namespace target {                                         \
    FillFitGraph fill_fit_graph;                               \
    CloseTiled close_tiled;                                    \
    CloseLanes close_lanes;                                    \
    CloseTallLanes close_tall_lanes;                           \
    CloseTallRows close_tall_rows;                             \
    }
FOR_EACH_KERNEL_TARGET(DECLARE_CLOSURE_KERNELS)
#undef DECLARE_CLOSURE_KERNELS

// One target's closure kernels.
struct ClosurePath {
    const char* name;     // the kernel target, e.g. "avx2"
    const char* feature;  // the processor feature it needs ("" for the baseline)

    // Fills the corner of side k + 2 with the fit graph of the k Orientations.
    // REQUIRES: 1 <= k <= MAX_NODES - 2; lo, hi and height hold k entries each and lie outside m.
    FillFitGraph* fill_fit_graph;

    // Closes the corner of side n in the tiled order of closure_tiled.h.
    // REQUIRES: 0 <= n <= MAX_NODES.
    CloseTiled* close_tiled;

    // Closes the fit graphs of cases Blocks-count cases side by side, one case per vector lane:
    // case c's Blocks are blocks[c][0..count-1]. Each case's corner of side N = 3 * count + 2 is
    // built as fill_fit_graph builds it, but with NO_EDGE in both terminal self-entries, and
    // closed in the plain order; it lives only in the kernel's own storage. Writes heights[c],
    // the entry (s, t) of case c's closed corner; diagonals[c * N + p], its entry (p, p) for
    // p < N; and, when 0 <= keep < cases, case keep's whole closed corner row by row into
    // corner[0..N*N-1]. Gives the plain loop's values for cases whose dimensions are all positive
    // and whose tallest tower is lower than -NO_EDGE, on every target; on other cases it still
    // runs without undefined behaviour. Touches no static storage.
    // REQUIRES: 1 <= count <= CLOSURE_LANES_MAX_BLOCKS; cases >= 1.
    CloseLanes* close_lanes;

    // close_lanes for tall cases, in 64-bit lanes: the same corners but for NO_PATH in place of
    // NO_EDGE (closure_tall.h), closed in the same order. heights[c] is case c's greatest tower
    // height; the diagonal entries and the kept corner are each entry's heaviest path held to at
    // most INT32_MAX, and NO_EDGE where no path leads, as close_tall leaves them. Exact for every
    // case whose dimensions are all positive; on other cases it still runs without undefined
    // behaviour. Touches no static storage.
    // REQUIRES: 1 <= count <= CLOSURE_LANES_MAX_BLOCKS; cases >= 1.
    CloseTallLanes* close_tall_lanes;

    // The heaviest paths of a tall case's Orientations sorted by their bases, row by row
    // (closure_tall.h), in 64-bit lanes.
    CloseTallRows* close_tall_rows;
};

// Every path this build holds, best first (see first_runnable).
extern const ClosurePath CLOSURE_PATHS[KERNEL_TARGET_COUNT];

// Closes the corner of side n by the plain loop itself, for any entries. Built once: its result
// does not depend on the processor. REQUIRES: 0 <= n <= MAX_NODES.
void close_plain(std::int32_t* m, std::int32_t n);
