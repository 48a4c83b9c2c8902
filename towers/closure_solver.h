// The longest-path closure solver of tower_closure.
#pragma once

#include <cstdint>

#include "tower_cases.h"

// The side of the weight matrix and the length of each Orientation array.
constexpr std::int32_t MAX_NODES = 1000;
// The weight that stands for "no path".
constexpr std::int32_t NO_EDGE = -1000000000;
// The most Blocks whose 3 Orientations and 2 terminals fit in MAX_NODES nodes.
constexpr std::int32_t CLOSURE_MAX_BLOCKS = (MAX_NODES - 2) / 3;

// Returns the greatest tower height of the count Blocks, or NO_EDGE when count is not positive.
// Builds the fit graph of the 3 * count Orientations plus a top and a ground terminal in the
// top-left corner of the static weight matrix and closes it. REQUIRES: count <= CLOSURE_MAX_BLOCKS.
std::int32_t solve_closure(std::int32_t count, const Block* blocks);

// The static weight matrix (MAX_NODES x MAX_NODES, row-major, row = from-node), as the last case
// left it: for tests.
const std::int32_t* closure_weights();
