// The sorted solver's kernels: the stacking-table fill, the ranking of a small case's dimensions
// and the whole solve of a case of a few Blocks in vector registers. Each kernel source is built
// once per kernel target, and the table SORTED_PATHS holds one path per target; every path gives
// the same results for every input.
//
// The stacking table of k Placements (a, b, h), sorted by descending a: entry i is h[i] plus the
// largest of 0 and every entry j with j < i, a[j] > a[i] and b[j] > b[i], the sum wrapping modulo
// 2^32. The entries do not depend on the order among Placements with equal a: none of them rests
// on another.
#pragma once

#include <cstdint>

#include "kernel_targets.h"
#include "sorted_limits.h"

// The kernels' function types, each written once: the per-target declarations and the table's
// members are made from them.
using FillTable = std::int32_t(const std::int32_t* a, const std::int32_t* b, const std::int32_t* h,
                               std::int32_t k, std::int32_t* table);
using FillTallTable = std::int64_t(const std::int32_t* a, const std::int32_t* b,
                                   const std::int32_t* h, std::int32_t k, std::int64_t* table);
using Rank = void(const std::int32_t* values, std::int32_t n, std::int32_t* ranks);
using SolveSmall = std::int32_t(std::int32_t count, const Block* blocks);
using SolveLanes = bool(std::int32_t count, std::int32_t cases, const Block* const* blocks,
                        std::int32_t* heights);
using SolveTallLanes = void(std::int32_t count, std::int32_t cases, const Block* const* blocks,
                            std::int64_t* heights);

#define DECLARE_SORTED_KERNELS(target, feature, vector_bytes) \
    namespace target {                                        \
    FillTable fill_table;                                     \
    FillTallTable fill_tall_table;                            \
    Rank rank;                                                \
    SolveSmall solve_small;                                   \
    SolveLanes solve_lanes;                                   \
    SolveTallLanes solve_tall_lanes;                          \
    }
FOR_EACH_KERNEL_TARGET(DECLARE_SORTED_KERNELS)
#undef DECLARE_SORTED_KERNELS

// One target's sorted kernels.
struct SortedPath {
    const char* name;           // the kernel target, e.g. "avx2"
    const char* feature;        // the processor feature it needs ("" for the baseline)
    std::int32_t vector_bytes;  // the width of the vectors its kernels compute with: 16 or 32

    // Fills table[0..k-1] with the stacking table of the k Placements given as the columns a, b
    // and h. Returns the largest entry (the smallest 32-bit value when k is 0). Reads the columns
    // and writes the table only at 0..k-1. REQUIRES: 0 <= k; a[0..k-1] non-increasing; table
    // overlaps no column.
    FillTable* fill_table;

    // fill_table with the entries in 64 bits: for positive dimensions every entry is the true
    // height, however tall.
    FillTallTable* fill_tall_table;

    // Fills ranks[i] for each of the n values with the number of values that come before value i
    // in descending order, ties kept in the order given: the values larger than it and the values
    // equal to it that precede it. The ranks are thus 0 to n - 1, each once. Costs n * n
    // comparisons, so it suits small n. Writes ranks only at 0..n-1. REQUIRES: 0 <= n; ranks
    // overlaps no value.
    Rank* rank;

    // Returns the largest entry of the stacking table of the 6 * count Placements of the Blocks
    // sorted by descending a: Block (x, y, z) gives (a, b, h) = (x, y, z), (x, z, y), (y, x, z),
    // (y, z, x), (z, x, y) and (z, y, x). That is the sorted solver's answer for every input.
    // Touches no memory but the Blocks and its own stack.
    // REQUIRES: 1 <= count <= SORTED_SMALL_MAX_BLOCKS.
    SolveSmall* solve_small;

    // Solves cases Blocks-count cases side by side, one case per vector lane, case c's Blocks
    // being blocks[c][0..count-1]: heights[c] becomes what solve_small returns for that case, on
    // every input. Returns whether no dimension of the cases exceeds SORTED_LANES_EXACT_SIDE, so
    // that no table passes 2^31 (the solver solves the others again in 64 bits where it must).
    // Touches no memory but the Blocks, the heights and its own stack.
    // REQUIRES: 1 <= count <= SORTED_LANES_MAX_BLOCKS; cases >= 1.
    SolveLanes* solve_lanes;

    // solve_lanes with the stacking tables in 64 bits: heights[c] becomes the largest entry of
    // case c's table, its greatest tower height, for every case whose dimensions are all
    // positive, however tall; on other cases it still runs without undefined behaviour.
    // REQUIRES: 1 <= count <= SORTED_LANES_MAX_BLOCKS; cases >= 1.
    SolveTallLanes* solve_tall_lanes;
};

// Every path this build holds, best first (see first_runnable).
extern const SortedPath SORTED_PATHS[KERNEL_TARGET_COUNT];
