// A brute-force answer to the tallest-tower question, for checking the solvers on small cases.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "tower_block.h"

// The greatest total height over every set of Orientations (each Block turned with each of its
// edges vertical) that can be stacked with both base sides strictly shrinking upwards.
// REQUIRES: at most 5 Blocks with positive dimensions.
std::int64_t brute_force_tower(const std::vector<Block>& blocks);

// The same answer for cases of any size, by a memoised depth-first search for the heaviest path
// in the graph of which Orientation fits on which. REQUIRES: positive dimensions.
std::int64_t searched_tower(const std::vector<Block>& blocks);

// count Blocks with dimensions drawn uniformly from 1..max_dim.
std::vector<Block> random_blocks(std::mt19937& rng, int count, std::int32_t max_dim);
