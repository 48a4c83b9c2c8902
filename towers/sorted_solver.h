// The sorted stacking solver of tower_sorted.
#pragma once

#include <cstdint>

#include "tower_cases.h"

// The length of the Placement list and of the stacking table.
constexpr std::int32_t MAX_PLACEMENTS = 1200;
// The most Blocks whose 6 Placements each fit in MAX_PLACEMENTS.
constexpr std::int32_t SORTED_MAX_BLOCKS = MAX_PLACEMENTS / 6;
// The height reported for a case without Blocks: the same value the closure solver reports, so
// both tower programs print the same line for it.
constexpr std::int32_t NO_TOWER = -1000000000;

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

// Returns the greatest tower height of the count Blocks, or NO_TOWER when count is not positive.
// Lists the 6 * count Placements sorted by descending a, in the order a stable sort of them as
// listed gives, and fills the static stacking table in one pass; sums wrap modulo 2^32. Uses the
// AVX2 kernels where the processor has AVX2; there, cases of up to SMALL_MAX_BLOCKS Blocks are
// solved in registers instead (solve_small_avx2), without the static arrays.
// REQUIRES: count <= SORTED_MAX_BLOCKS.
std::int32_t solve_sorted(std::int32_t count, const Block* blocks);
