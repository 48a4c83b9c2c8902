// The closure solver's sizes and weights, shared by the solver and its kernels.
#pragma once

#include <cstdint>

#include "tower_block.h"

// The side of the weight matrix (its row stride) and the length of each Orientation array.
inline constexpr std::int32_t MAX_NODES = 1000;
// The weight that stands for "no path".
inline constexpr std::int32_t NO_EDGE = -1000000000;
// The most Blocks whose 3 Orientations and 2 terminals fit in MAX_NODES nodes.
inline constexpr std::int32_t CLOSURE_MAX_BLOCKS = (MAX_NODES - 2) / 3;
// Up to this many Blocks, cases that follow one another in the input are closed side by side, one
// case per vector lane (close_lanes): below it a corner has too few entries to fill the vectors by
// itself. Every case the case loop holds for a group (TOWER_GROUP_MAX_BLOCKS) may go there.
inline constexpr std::int32_t CLOSURE_LANES_MAX_BLOCKS = TOWER_GROUP_MAX_BLOCKS;

static_assert(CLOSURE_MAX_BLOCKS <= MAX_CASE_BLOCKS);
static_assert(NO_EDGE == NO_TOWER, "both tower programs report a case without blocks alike");
