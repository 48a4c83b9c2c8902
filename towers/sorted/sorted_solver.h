// The sorted stacking solver of tower_sorted.
#pragma once

#include <cstdint>

#include "sorted_limits.h"
#include "tower_block.h"

// A Block with one edge vertical and its base sides in a chosen order.
struct Placement {
    std::int32_t a;  // first side of the base: the sort key
    std::int32_t b;  // second side of the base
    std::int32_t h;  // height
};

// The comparison for std::qsort over Placements, by a only: positive when the second has the
// larger a, negative when the first has, 0 when they are equal, so the order is descending a.
// Returns only the sign, which is defined for every pair of values.
int compare_placements(const void* first, const void* second);

// Returns the greatest tower height of the count Blocks, or NO_TOWER when count is not positive:
// the largest entry of the stacking table (sorted_kernels.h) of the 6 * count Placements sorted
// by descending a, sums wrapping modulo 2^32. Cases of up to SORTED_SMALL_MAX_BLOCKS Blocks are
// solved in registers; larger ones list the Placements in the order a stable sort of them as
// listed gives and fill the static stacking table in one pass. Takes the fastest path of the
// sorted kernels this processor runs; every path gives the same result.
// REQUIRES: count <= SORTED_MAX_BLOCKS.
std::int32_t solve_sorted(std::int32_t count, const Block* blocks);
