// The closure of a case whose tower may reach -NO_EDGE (10^9) or more, with sums in 64 bits.
//
// In the 32-bit closure NO_EDGE stands for "no path" only while every tower is lower than its
// magnitude: a path through a missing edge weighs at least NO_EDGE plus the towers it joins, and
// once one tower is as tall as -NO_EDGE such a path can outweigh a true one. Here a missing edge
// weighs NO_PATH, far below any sum a case can reach, so every entry of the closed corner is the
// weight of its heaviest path, or below 0 where there is none.
//
// Those weights do not depend on the order of relaxation, so a tall case is closed in the order
// of its Orientations' bases: sorted by ascending lo, every Orientation rests only on later ones
// (the sides grow strictly along a path), so the heaviest paths fill the upper triangle of the
// sorted corner alone, row after row from the last (close_tall_rows), and the rest of the corner
// follows from them.
#pragma once

#include <cstdint>

#include "closure_limits.h"

// The weight of a missing edge: -2^45. A path or cycle passes each of at most MAX_NODES nodes
// once and weighs at most their heights, each below 2^31, so less than 2^41; every cycle of the
// fit graph takes a missing edge (no Orientation rests on itself, none rests on the top terminal
// and the ground terminal rests on none), so it weighs less than -2^44 and none is positive.
inline constexpr std::int64_t NO_PATH = -(std::int64_t{1} << 45);

// The rows of the heaviest paths of k Orientations sorted by ascending lo: row r holds k - r
// entries, entry j for the node q = r + 1 + j, q = k standing for the ground terminal. They lie
// one after another, row 0 first; row r starts at tall_row_start(r, k).
constexpr std::int64_t tall_row_start(std::int32_t r, std::int32_t k) {
    return std::int64_t{r} * k - std::int64_t{r} * (r - 1) / 2;
}

// The entries of the rows of the largest case.
inline constexpr std::int64_t TALL_ROWS_SIZE = tall_row_start(MAX_NODES - 2, MAX_NODES - 2);

// Fills the rows (tall_row_start) of k Orientations, sides lo[i] <= hi[i] and height[i], sorted by
// ascending lo: entry (r, q) the weight of the heaviest path from r to q in the fit graph,
// below 0 where none leads; entry (r, k) that of the heaviest path from r to the ground terminal
// (the tallest tower with r on top). Touches nothing but rows[0..tall_row_start(k, k)).
// REQUIRES: 1 <= k <= MAX_NODES - 2; lo non-decreasing; the heights positive.
using CloseTallRows = void(const std::int32_t* lo, const std::int32_t* hi,
                           const std::int32_t* height, std::int32_t k, std::int64_t* rows);

// Fills the corner of side k + 2 of the weight matrix m with the fit graph of the k Orientations
// (closure_kernels.h), NO_PATH standing for every missing edge, closes it and returns its entry
// (s, t): the greatest tower height, exact for any positive dimensions. Leaves every entry of the
// corner in m as the weight of the heaviest path it stands for held to at most INT32_MAX, and
// NO_EDGE where there is no path; the terminals' self-entries (s, s) and (t, t) keep the values
// they enter with. Every processor leaves the same matrix: the heaviest paths do not depend on
// the order of relaxation. The rows are filled by close_rows, a kernel of the closure's paths.
// Touches nothing outside the corner but storage of its own.
// REQUIRES: 1 <= k <= MAX_NODES - 2; lo, hi and height hold k positive entries each and lie
// outside m; the self-entries of the terminals lie in [NO_EDGE, 0].
std::int64_t close_tall(CloseTallRows* close_rows, std::int32_t* m, const std::int32_t* lo,
                        const std::int32_t* hi, const std::int32_t* height, std::int32_t k);
