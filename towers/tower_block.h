// The Block, the one type that the tower case loop, both tower solvers and their kernels share.
#pragma once

#include <cstdint>

// One block kind: its three dimensions in the order read.
struct Block {
    std::int32_t x;
    std::int32_t y;
    std::int32_t z;
};

// The most Blocks any tower solver takes in one case.
inline constexpr std::int32_t MAX_CASE_BLOCKS = 332;

// The most cases a tower solver takes at once to solve side by side (a group), and the most
// Blocks such a case may have. A group's cases of each count fill vectors of lanes, and the last
// vector of each count is filled in part: the more cases a group holds, the less of it is left
// empty.
inline constexpr std::int32_t TOWER_GROUP_CASES = 1024;
inline constexpr std::int32_t TOWER_GROUP_MAX_BLOCKS = 8;

// The height reported for a case without Blocks, by both tower solvers, so that both programs
// print the same line for it.
inline constexpr std::int32_t NO_TOWER = -1000000000;
