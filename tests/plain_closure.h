// The tower closure written as plainly as it can be, over a weight matrix of its own: the reference
// that the fast closure paths are checked against.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tower_block.h"

// The Orientations of a case in the closure solver's order, as three parallel arrays.
struct PlainOrientations {
    std::vector<std::int32_t> lo;
    std::vector<std::int32_t> hi;
    std::vector<std::int32_t> height;
};

// The three Orientations of each Block, in order.
PlainOrientations plain_orientations(const std::vector<Block>& blocks);

// The reference's MAX_NODES x MAX_NODES weight matrix (row stride MAX_NODES), zero at start.
std::int32_t* plain_weights();

// Fills the corner of plain_weights() for blocks as the closure solver does before it closes it:
// the fit edges of their Orientations and the edges of the two terminals, leaving the terminals'
// self-entries as they were. Returns the corner's side, 3 * blocks.size() + 2.
// REQUIRES: at most CLOSURE_MAX_BLOCKS blocks.
std::int32_t plain_fill(const std::vector<Block>& blocks);

// Closes the n x n corner of plain_weights() with the triple loop, mid outermost, sums wrapping
// modulo 2^32. REQUIRES: 0 <= n <= MAX_NODES.
void plain_close(std::int32_t n);

// The plain loop's answer for blocks when the terminals' self-entries enter the closure as top
// and ground: fills the corner of plain_weights(), sets those entries, closes it and returns its
// entry (s, t). REQUIRES: 1 to CLOSURE_MAX_BLOCKS blocks.
std::int32_t plain_tower(const std::vector<Block>& blocks, std::int32_t top, std::int32_t ground);

// The weight of the heaviest path from node r to node q of the fit graph of blocks, the nodes
// numbered as the closure solver numbers them (the Orientations, then the top and the ground
// terminal), at r * n + q for n = 3 * blocks.size() + 2; nothing where no path leads (a node
// has none to itself). Found in 64 bits over the edges alone, with no weight for a missing edge.
std::vector<std::optional<std::int64_t>> plain_heaviest_paths(const std::vector<Block>& blocks);

// The plain loop's answer that the closure solver must give for blocks next: plain_tower with
// the terminals' self-entries that the solver's matrix holds now, held to [NO_EDGE, 0] as the
// solver holds them. REQUIRES: 1 to CLOSURE_MAX_BLOCKS blocks.
std::int32_t plain_tower_after_solver(const std::vector<Block>& blocks);
