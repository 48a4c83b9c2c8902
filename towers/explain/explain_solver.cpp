#include "explain_solver.h"

#include <algorithm>

namespace {

constexpr std::int32_t MAX_TURNINGS = 3 * MAX_CASE_BLOCKS;

// A turning's key is its place in the order of the tie rule: 3 * block + the dimension it stands
// on. Keys go into the low bits of sort keys and of table entries, so that one integer comparison
// orders by a side or a height first and then by key.
constexpr int KEY_BITS = 10;
constexpr std::uint64_t KEY_MASK = (std::uint64_t{1} << KEY_BITS) - 1;
static_assert(MAX_TURNINGS <= KEY_MASK + 1);

// The turnings of the case, by key.
std::int32_t short_sides[MAX_TURNINGS];
std::int32_t long_sides[MAX_TURNINGS];
std::int32_t heights[MAX_TURNINGS];
// The Fenwick position of each turning: 1 + the number of distinct longer sides below its own.
std::int32_t long_ranks[MAX_TURNINGS];
// The key of the turning above each in the tallest tower standing on it, or -1 for none.
std::int32_t above[MAX_TURNINGS];
// Side << KEY_BITS | key, sorted.
std::uint64_t by_short_side[MAX_TURNINGS];
std::uint64_t by_long_side[MAX_TURNINGS];
// The stacking table by key: the height of the tallest tower standing on each turning
// << KEY_BITS | (KEY_MASK - key), so that the larger entry is the taller tower and, for equal
// heights, the earlier key. Heights stay below 2^41 (at most MAX_TOWER_LEVELS levels below 2^31
// each), so entries fit in 51 bits.
std::uint64_t entries[MAX_TURNINGS];
// Prefix maxima, over long ranks, of the entries placed so far; 0 where there is none.
std::uint64_t tree[MAX_TURNINGS + 1];

TowerLevel levels[MAX_TOWER_LEVELS];

void add_turning(std::int32_t key, std::int32_t p, std::int32_t q, std::int32_t height) {
    short_sides[key] = std::min(p, q);
    long_sides[key] = std::max(p, q);
    heights[key] = height;
    by_short_side[key] = std::uint64_t(std::uint32_t(short_sides[key])) << KEY_BITS | key;
    by_long_side[key] = std::uint64_t(std::uint32_t(long_sides[key])) << KEY_BITS | key;
}

std::int32_t key_of(std::uint64_t packed) {
    return static_cast<std::int32_t>(packed & KEY_MASK);
}

}  // namespace

ExplainedTower solve_explain(std::int32_t count, const Block* blocks) {
    const std::int32_t turnings = 3 * count;
    for (std::int32_t i = 0; i < count; ++i) {
        const Block& b = blocks[i];
        add_turning(3 * i, b.y, b.z, b.x);
        add_turning(3 * i + 1, b.x, b.z, b.y);
        add_turning(3 * i + 2, b.x, b.y, b.z);
    }
    std::sort(by_long_side, by_long_side + turnings);
    std::int32_t ranks = 0;
    for (std::int32_t i = 0; i < turnings; ++i) {
        if (i == 0 || by_long_side[i] >> KEY_BITS != by_long_side[i - 1] >> KEY_BITS) ++ranks;
        long_ranks[key_of(by_long_side[i])] = ranks;
    }
    std::fill(tree, tree + ranks + 1, 0);

    // From the smallest base up: every turning a turning can carry has a smaller shorter side, so
    // it is already in the tree, and the turnings of a group of equal shorter sides, which carry
    // none of one another, all look before any of them goes in.
    std::sort(by_short_side, by_short_side + turnings);
    for (std::int32_t first = 0; first < turnings;) {
        const std::uint64_t side = by_short_side[first] >> KEY_BITS;
        std::int32_t end = first;
        for (; end < turnings && by_short_side[end] >> KEY_BITS == side; ++end) {
            const std::int32_t key = key_of(by_short_side[end]);
            std::uint64_t best = 0;  // over the placed turnings with a smaller longer side
            for (std::int32_t r = long_ranks[key] - 1; r > 0; r &= r - 1) {
                best = std::max(best, tree[r]);
            }
            above[key] = best == 0 ? -1 : static_cast<std::int32_t>(KEY_MASK - (best & KEY_MASK));
            const std::uint64_t height = (best >> KEY_BITS) + std::uint64_t(heights[key]);
            entries[key] = height << KEY_BITS | (KEY_MASK - key);
        }
        for (std::int32_t i = first; i < end; ++i) {
            const std::int32_t key = key_of(by_short_side[i]);
            const std::uint64_t entry = entries[key];
            for (std::int32_t r = long_ranks[key]; r <= ranks; r += r & -r) {
                tree[r] = std::max(tree[r], entry);
            }
        }
        first = end;
    }

    std::uint64_t best = 0;
    for (std::int32_t r = ranks; r > 0; r &= r - 1) best = std::max(best, tree[r]);
    ExplainedTower tower = {static_cast<std::int64_t>(best >> KEY_BITS), 0, levels};
    for (std::int32_t key = static_cast<std::int32_t>(KEY_MASK - (best & KEY_MASK)); key >= 0;
         key = above[key]) {
        levels[tower.level_count++] = {key / 3, long_sides[key], short_sides[key], heights[key]};
    }
    return tower;
}
