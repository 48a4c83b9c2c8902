// The longest-path closure solver of tower_closure.
#pragma once

#include <cstdint>

#include "closure_limits.h"
#include "tower_block.h"

// Returns the greatest tower height of the count Blocks, or NO_EDGE when count is not positive.
// Builds the fit graph of the 3 * count Orientations plus a top and a ground terminal in the
// top-left corner of the static weight matrix and closes it: by the fastest closure path this
// processor runs where the case lets its order give the plain loop's result
// (expand_orientations); with sums in 64 bits (close_tall) where the dimensions are positive
// and the tower is -NO_EDGE or taller, so that the height is the true one however tall; by the
// plain loop, sums wrapping in 32 bits, where a dimension is 0 or less. So the result and the
// matrix left behind are the same on every processor. The terminals' self-entries keep what an
// earlier case left, held to [NO_EDGE, 0]. REQUIRES: count <= CLOSURE_MAX_BLOCKS.
std::int64_t solve_closure(std::int32_t count, const Block* blocks);

// How a case's corner is closed: in any order of relaxation, by the fastest path (any), where
// all dimensions are positive and the tallest tower is lower than -NO_EDGE (10^9), so that the fit
// graph has no positive cycle and no walk as heavy as 10^9; with sums in 64 bits (tall), where
// the dimensions are positive and the tower is taller; in the plain loop's order (plain), where a
// dimension is 0 or less.
enum class ClosureOrder { any, tall, plain };

// Expands the count Blocks into the solver's static Orientation arrays, as solve_closure does
// first, and returns how their corner is closed. Decided by a bound (tower_bound) when the Blocks
// are small and by the tallest tower itself otherwise, at a small fraction of a closure's cost.
// REQUIRES: 1 <= count <= CLOSURE_MAX_BLOCKS.
ClosureOrder expand_orientations(std::int32_t count, const Block* blocks);

// Solves cases cases one after another, as solve_closure would one at a time: case i has
// counts[i] Blocks, which follow those of the cases before it in blocks (a case with a count
// below 1 has none), and its height goes to heights[i]. The weight matrix is left as the cases
// one at a time leave it. Cases of 1 to CLOSURE_LANES_MAX_BLOCKS Blocks with positive dimensions
// are closed side by side, one per vector lane: those whose order is free in 32-bit lanes
// (close_lanes), those whose tower reaches -NO_EDGE in 64-bit ones (close_tall_lanes); the
// others by solve_closure in their turn. REQUIRES: cases <= TOWER_GROUP_CASES; every count <=
// CLOSURE_MAX_BLOCKS.
void solve_closure_group(std::int32_t cases, const std::int32_t* counts, const Block* blocks,
                         std::int64_t* heights);

struct ClosurePath;

// Makes every later case take path (closure_kernels.h) in place of the fastest one this processor
// runs, which it takes until then: for tests, which run the solver on every path.
// REQUIRES: this processor runs path.
void use_closure_path(const ClosurePath& path);

// The static weight matrix (MAX_NODES x MAX_NODES, row-major, row = from-node), as the last case
// left it: for tests.
std::int32_t* closure_weights();
