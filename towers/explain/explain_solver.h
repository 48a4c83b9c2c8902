// The explaining solver of tower_explain: a tallest tower of a case, level by level.
#pragma once

#include <cstdint>

#include "explain_limits.h"
#include "tower_block.h"

// One level of a tower: a Block turned so that one of its dimensions is vertical.
struct TowerLevel {
    std::int32_t block;       // the Block's position in its case, from 0
    std::int32_t long_side;   // the longer side of its base
    std::int32_t short_side;  // the shorter side of its base
    std::int32_t height;
};

// A Block kind gives at most two levels of one tower (with sides a < b < c, base a x b on base
// b x c; no Orientation fits on itself or on one with a side in common).
inline constexpr std::int32_t MAX_TOWER_LEVELS = 2 * MAX_CASE_BLOCKS;

// A tallest tower, its levels bottom first.
struct ExplainedTower {
    std::int64_t height;       // the sum of the levels' heights
    std::int32_t level_count;  // at least 1
    const TowerLevel* levels;  // in static storage, valid until the next call
};

// Returns a tallest tower of the count Blocks, summed in 64 bits. Among several tallest towers it
// returns the first when towers are compared level by level from the bottom, a level coming
// before another when its Block comes first in the case or, for two Orientations of one Block, when
// it stands on the earlier of the Block's dimensions (x, then y, then z). Solved by a stacking
// table over the Orientations sorted by the shorter base side, each entry the tallest tower
// standing on its Orientation with a pointer to the Orientation above; the best entry among the
// Orientations beneath comes from a prefix-maximum tree over the ranks of the longer base sides,
// so a case costs O(K log K) for K = 3 * count Orientations. Cases of up to
// EXPLAIN_SMALL_MAX_BLOCKS Blocks take solve_explain_table.
// REQUIRES: 1 <= count <= MAX_CASE_BLOCKS and every dimension positive.
ExplainedTower solve_explain(std::int32_t count, const Block* blocks);

// Returns the same tower as solve_explain, by the table alone: each Orientation, in the order of
// their shorter sides, against every one before it, O(K^2). REQUIRES: as solve_explain.
ExplainedTower solve_explain_table(std::int32_t count, const Block* blocks);
