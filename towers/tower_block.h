// The Block, the one type that the tower case loop, both tower solvers and their kernels share,
// and the bound on a tower by which the solvers choose how to sum its heights.
#pragma once

#include <cstdint>
#include <cstring>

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
// empty. The one limit of a small case: both solvers' lanes (CLOSURE_LANES_MAX_BLOCKS,
// SORTED_LANES_MAX_BLOCKS) take cases of up to TOWER_GROUP_MAX_BLOCKS Blocks, and larger ones
// are neither held for a group nor solved in lanes.
inline constexpr std::int32_t TOWER_GROUP_CASES = 1024;
inline constexpr std::int32_t TOWER_GROUP_MAX_BLOCKS = 8;

// The height reported for a case without Blocks, by both tower solvers, so that both programs
// print the same line for it.
inline constexpr std::int32_t NO_TOWER = -1000000000;

// Returns a bound on the tallest tower of the count Blocks, or -1 when a dimension is 0 or less.
// A Block with sides a <= b <= c adds at most a + c to a tower: of its Orientations only the one on
// base a x b can rest on another of them, the one on base b x c, and only when all three sides
// differ. The bound is below 2^41 for up to MAX_CASE_BLOCKS Blocks.
inline std::int64_t tower_bound(std::int32_t count, const Block* blocks) {
    std::int64_t bound = 0;
    std::int32_t smallest = 1;
    for (std::int32_t i = 0; i < count; ++i) {
        const Block b = blocks[i];
        const std::int32_t low_xy = b.x < b.y ? b.x : b.y;
        const std::int32_t high_xy = b.x < b.y ? b.y : b.x;
        const std::int32_t low = low_xy < b.z ? low_xy : b.z;
        const std::int32_t high = high_xy > b.z ? high_xy : b.z;
        smallest = low < smallest ? low : smallest;
        bound += std::int64_t{low} + high;
    }
    return smallest > 0 ? bound : -1;
}

// Whether every dimension of the count Blocks lies in [low, high]. They are read as the 3 * count
// values they are in memory, one after another (through their bytes, which is defined), so that
// the loop takes a vector of them at a time.
inline bool sides_within(std::int32_t count, const Block* blocks, std::int32_t low,
                         std::int32_t high) {
    static_assert(sizeof(Block) == 3 * sizeof(std::int32_t));
    const auto* bytes = reinterpret_cast<const unsigned char*>(blocks);
    std::int32_t smallest = low;
    std::int32_t largest = high;
    for (std::int32_t i = 0; i < 3 * count; ++i) {
        std::int32_t value;
        std::memcpy(&value, bytes + i * sizeof value, sizeof value);
        smallest = value < smallest ? value : smallest;
        largest = value > largest ? value : largest;
    }
    return smallest >= low && largest <= high;
}
