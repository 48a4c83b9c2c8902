// The sorted stacking solver written the plain way, to check the fast one against: all six
// Placements of every Block in the listed order, std::qsort with the Placement comparison, and the
// double loop with all three tests.
#pragma once

#include <cstdint>
#include <vector>

#include "sorted_solver.h"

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

// The Placements of blocks, six per Block in the listed order, sorted by std::qsort with
// compare_placements.
std::vector<Placement> plain_sorted_list(const std::vector<Block>& blocks);

// The stacking table of list by the double loop: entry i is h of Placement i plus the largest
// entry j > best (best starting at 0) over the j < i whose a and b both exceed those of i, the
// sum wrapping modulo 2^32. REQUIRES: list sorted by descending a.
std::vector<std::int32_t> plain_table(const std::vector<Placement>& list);

// The same table with sums in 64 bits, which no list of 32-bit Placements makes wrap.
std::vector<std::int64_t> plain_tall_table(const std::vector<Placement>& list);

// The largest entry of the plain table of the sorted list of blocks; NO_TOWER without blocks.
std::int32_t plain_sorted_tower(const std::vector<Block>& blocks);

// The answer the sorted solver must give for blocks: the same table with sums in 64 bits when
// every dimension is positive, and plain_sorted_tower otherwise.
std::int64_t plain_sorted_height(const std::vector<Block>& blocks);
