// The longest-path closure solver of tower_closure.
#pragma once

#include <cstdint>

#include "closure_limits.h"
#include "tower_block.h"

// Returns the greatest tower height of the count Blocks, or NO_EDGE when count is not positive.
// Builds the fit graph of the 3 * count Orientations plus a top and a ground terminal in the
// top-left corner of the static weight matrix and closes it, by the fastest closure path this
// processor runs where the case lets its order give the plain loop's result
// (closure_order_is_free), by the plain loop otherwise; so the result is the same on every
// processor. The terminals' self-entries keep what an earlier case left, held to [NO_EDGE, 0].
// REQUIRES: count <= CLOSURE_MAX_BLOCKS.
std::int32_t solve_closure(std::int32_t count, const Block* blocks);

// Whether the case's corner may be closed in any order of relaxation: all dimensions are
// positive and the tallest tower is lower than -NO_EDGE (10^9), so the fit graph has no positive
// cycle and no walk as heavy as 10^9. Decided by a bound when the Blocks are small and by the
// tallest tower itself otherwise, at a small fraction of a closure's cost.
// REQUIRES: 1 <= count <= CLOSURE_MAX_BLOCKS.
bool closure_order_is_free(std::int32_t count, const Block* blocks);

// The static weight matrix (MAX_NODES x MAX_NODES, row-major, row = from-node), as the last case
// left it: for tests.
std::int32_t* closure_weights();
