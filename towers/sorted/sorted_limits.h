// The sorted solver's sizes, shared by the solver and its kernels.
#pragma once

#include <cstdint>

#include "tower_block.h"

// The length of the Placement list and of the stacking table.
inline constexpr std::int32_t MAX_PLACEMENTS = 1200;
// The most Blocks whose 6 Placements each fit in MAX_PLACEMENTS.
inline constexpr std::int32_t SORTED_MAX_BLOCKS = MAX_PLACEMENTS / 6;
// Up to this many Blocks a case is sorted and tabled in vector registers (solve_small): the table
// of its at most 24 Placements fits there, and the general path's sort and passes over memory
// would cost more than the table itself.
inline constexpr std::int32_t SORTED_SMALL_MAX_BLOCKS = 4;
// Up to this many Blocks, cases that follow one another in the input are solved side by side, one
// case per vector lane (solve_lanes); with 16-byte vectors, those solve_small takes stay with it.
// Every case the case loop holds for a group (TOWER_GROUP_MAX_BLOCKS) may go there.
inline constexpr std::int32_t SORTED_LANES_MAX_BLOCKS = TOWER_GROUP_MAX_BLOCKS;

// Sides up to this bound every tower of up to SORTED_LANES_MAX_BLOCKS Blocks below 2^31 (a Block
// adds at most two sides to a tower), so that the 32-bit stacking table is true for it.
inline constexpr std::int32_t SORTED_LANES_EXACT_SIDE = 1 << 26;

static_assert(SORTED_MAX_BLOCKS <= MAX_CASE_BLOCKS);
static_assert(2 * SORTED_LANES_MAX_BLOCKS * std::int64_t{SORTED_LANES_EXACT_SIDE} <= INT32_MAX);
