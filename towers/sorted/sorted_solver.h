// The sorted stacking solver of tower_sorted.
#pragma once

#include <cstdint>

#include "sorted_limits.h"
#include "tower_block.h"

// Returns the greatest tower height of the count Blocks, or NO_TOWER when count is not positive:
// the largest entry of the stacking table (sorted_kernels.h) of the 6 * count Placements sorted
// by descending a, with sums in 64 bits when every dimension is positive, so that the height is
// the true one however tall, and wrapping modulo 2^32 otherwise. Cases of up to
// SORTED_SMALL_MAX_BLOCKS Blocks are solved in registers; larger ones, and those whose table may
// pass 2^31, list the Placements in the order a stable sort of them as listed gives and fill the
// static stacking table in one pass, in 64 bits where it may pass 2^31. Takes the
// fastest path of the sorted kernels this processor runs; every path gives the same result.
// REQUIRES: count <= SORTED_MAX_BLOCKS.
std::int64_t solve_sorted(std::int32_t count, const Block* blocks);

// Solves cases cases, as solve_sorted would one at a time: case i has counts[i] Blocks, which
// follow those of the cases before it in blocks (a case with a count below 1 has none), and its
// height goes to heights[i]. Cases of 1 to SORTED_LANES_MAX_BLOCKS Blocks are solved side by side
// by Block count, one per vector lane (solve_lanes), but for those of 2 to SORTED_SMALL_MAX_BLOCKS
// on paths with 16-byte vectors; those in lanes whose table may pass 2^31 again in 64-bit lanes
// (solve_tall_lanes); the others by solve_sorted. No case reads what another left in the static
// arrays, so the order among them does not matter.
// REQUIRES: cases <= TOWER_GROUP_CASES; every count <= SORTED_MAX_BLOCKS.
void solve_sorted_group(std::int32_t cases, const std::int32_t* counts, const Block* blocks,
                        std::int64_t* heights);

struct SortedPath;

// Makes every later case take path (sorted_kernels.h) in place of the fastest one this processor
// runs, which it takes until then: for tests, which run the solver on every path.
// REQUIRES: this processor runs path.
void use_sorted_path(const SortedPath& path);
