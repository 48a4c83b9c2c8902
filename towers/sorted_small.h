// The sorted solver for cases of a few Blocks, whole in vector registers: cheaper per case than
// the general path, whose sort and table live in memory.
#pragma once

#include <cstdint>

#include "tower_cases.h"

// The most Blocks solve_small_avx2 takes: the table of their 24 Placements, four rows to a
// vector, already takes nearly all the vector registers.
constexpr std::int32_t SMALL_MAX_BLOCKS = 4;

// Returns the greatest tower height of the count Blocks by the rule of solve_sorted: the largest
// entry of the stacking table of their Placements sorted by descending a, sums wrapping modulo
// 2^32. Touches no memory but the Blocks and the stack. REQUIRES: 1 <= count <= SMALL_MAX_BLOCKS,
// cpu_has_avx2().
std::int32_t solve_small_avx2(std::int32_t count, const Block* blocks);
