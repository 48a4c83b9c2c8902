#include "explain_solver.h"

#include <algorithm>

namespace {

constexpr std::int32_t MAX_ORIENTATIONS = 3 * MAX_CASE_BLOCKS;

// An Orientation's key is its place in the order of the tie rule: 3 * block + the dimension it
// stands on. Keys go into the low bits of sort keys and of table entries, so that one integer
// comparison orders by a side or a height first and then by key.
constexpr int KEY_BITS = 10;
constexpr std::uint64_t KEY_MASK = (std::uint64_t{1} << KEY_BITS) - 1;
static_assert(MAX_ORIENTATIONS <= KEY_MASK + 1);

// The Orientations of the case, by key.
std::int32_t short_sides[MAX_ORIENTATIONS];
std::int32_t long_sides[MAX_ORIENTATIONS];
std::int32_t heights[MAX_ORIENTATIONS];
// The key of the Orientation above each in the tallest tower standing on it, or -1 for none.
std::int32_t above[MAX_ORIENTATIONS];
// The stacking table: the height of the tallest tower standing on an Orientation << KEY_BITS |
// (KEY_MASK - key), so that the larger entry is the taller tower and, for equal heights, the
// earlier key; 0 stands for no tower. Heights stay below 2^41 (at most MAX_TOWER_LEVELS levels
// below 2^31 each), so entries fit in 51 bits.
std::uint64_t entries[MAX_ORIENTATIONS];

// For the ranked path: the rank of every side, by 3 * block + dimension, among the distinct sides
// of the case, from 1; sort keys and their radix sort's spare room; the Orientations by the ranks
// of their shorter sides; and prefix maxima of the entries placed so far, over the ranks of their
// longer sides.
std::int32_t side_ranks[MAX_ORIENTATIONS];
std::int32_t short_ranks[MAX_ORIENTATIONS];
std::int32_t long_ranks[MAX_ORIENTATIONS];
std::uint64_t sort_keys[MAX_ORIENTATIONS];
std::uint64_t sort_spare[MAX_ORIENTATIONS];
std::int32_t group_ends[MAX_ORIENTATIONS + 1];
std::int32_t by_short_rank[MAX_ORIENTATIONS];
std::uint64_t tree[MAX_ORIENTATIONS + 1];

// For the plain table: the Orientations' sides, keys and entries in the order of their shorter
// sides.
std::int32_t ordered_short[MAX_ORIENTATIONS];
std::int32_t ordered_long[MAX_ORIENTATIONS];
std::int32_t ordered_keys[MAX_ORIENTATIONS];
std::uint64_t ordered_entries[MAX_ORIENTATIONS];

TowerLevel levels[MAX_TOWER_LEVELS];

std::int32_t key_of(std::uint64_t packed) {
    return static_cast<std::int32_t>(packed & KEY_MASK);
}
std::int32_t key_of_entry(std::uint64_t entry) {
    return static_cast<std::int32_t>(KEY_MASK - (entry & KEY_MASK));
}

void add_orientation(std::int32_t key, std::int32_t p, std::int32_t q, std::int32_t height) {
    short_sides[key] = std::min(p, q);
    long_sides[key] = std::max(p, q);
    heights[key] = height;
}

void add_orientations(std::int32_t count, const Block* blocks) {
    for (std::int32_t i = 0; i < count; ++i) {
        const Block b = blocks[i];
        add_orientation(3 * i, b.y, b.z, b.x);
        add_orientation(3 * i + 1, b.x, b.z, b.y);
        add_orientation(3 * i + 2, b.x, b.y, b.z);
    }
}

// Follows the pointers up from the best entry.
ExplainedTower tower_from(std::uint64_t best) {
    ExplainedTower tower = {static_cast<std::int64_t>(best >> KEY_BITS), 0, levels};
    for (std::int32_t key = key_of_entry(best); key >= 0; key = above[key]) {
        levels[tower.level_count++] = {key / 3, long_sides[key], short_sides[key], heights[key]};
    }
    return tower;
}

// Sorts keys[0 .. size) by their bits from KEY_BITS up, which hold a positive 32-bit side, a byte
// at a time, leaving out the bytes that every key shares. Returns keys or spare, whichever holds
// the sorted keys.
const std::uint64_t* radix_sort(std::uint64_t* keys, std::uint64_t* spare, std::int32_t size) {
    std::uint64_t all_or = 0;
    std::uint64_t all_and = ~std::uint64_t{0};
    for (std::int32_t i = 0; i < size; ++i) {
        all_or |= keys[i];
        all_and &= keys[i];
    }
    for (int shift = KEY_BITS; shift < KEY_BITS + 32; shift += 8) {
        if (((all_or ^ all_and) >> shift & 0xff) == 0) continue;
        std::int32_t starts[256] = {};
        for (std::int32_t i = 0; i < size; ++i) ++starts[keys[i] >> shift & 0xff];
        std::int32_t sum = 0;
        for (std::int32_t& start : starts) {
            const std::int32_t n = start;
            start = sum;
            sum += n;
        }
        for (std::int32_t i = 0; i < size; ++i) spare[starts[keys[i] >> shift & 0xff]++] = keys[i];
        std::swap(keys, spare);
    }
    return keys;
}

}  // namespace

ExplainedTower solve_explain_table(std::int32_t count, const Block* blocks) {
    add_orientations(count, blocks);
    const std::int32_t orientations = 3 * count;
    // The Orientations in the order of their shorter sides, by counting for each how many come
    // before it: for a few Orientations that costs less than the mispredicted branches of a sort.
    for (std::int32_t key = 0; key < orientations; ++key) {
        const std::int32_t side = short_sides[key];
        std::int32_t place = 0;
        for (std::int32_t other = 0; other < orientations; ++other) {
            place += (short_sides[other] < side) | ((short_sides[other] == side) & (other < key));
        }
        ordered_short[place] = short_sides[key];
        ordered_long[place] = long_sides[key];
        ordered_keys[place] = key;
    }
    // An Orientation can only carry Orientations before it in this order.
    std::uint64_t best = 0;
    for (std::int32_t i = 0; i < orientations; ++i) {
        const std::int32_t key = ordered_keys[i];
        std::uint64_t below = 0;  // the best entry this Orientation can carry
        for (std::int32_t j = 0; j < i; ++j) {
            const bool fits =
                (ordered_short[j] < ordered_short[i]) & (ordered_long[j] < ordered_long[i]);
            below = std::max(below, ordered_entries[j] & (0 - std::uint64_t{fits}));
        }
        above[key] = below == 0 ? -1 : key_of_entry(below);
        ordered_entries[i] = ((below >> KEY_BITS) + std::uint64_t(heights[key])) << KEY_BITS |
                             (KEY_MASK - std::uint64_t(key));
        best = std::max(best, ordered_entries[i]);
    }
    return tower_from(best);
}

ExplainedTower solve_explain(std::int32_t count, const Block* blocks) {
    if (count <= EXPLAIN_SMALL_MAX_BLOCKS) return solve_explain_table(count, blocks);
    add_orientations(count, blocks);
    const std::int32_t sides = 3 * count;  // as many sides as Orientations, by the same index

    // Dense ranks of the sides, from one sort of all of them.
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t dimensions[3] = {blocks[i].x, blocks[i].y, blocks[i].z};
        for (std::int32_t d = 0; d < 3; ++d) {
            sort_keys[3 * i + d] =
                std::uint64_t(std::uint32_t(dimensions[d])) << KEY_BITS | std::uint64_t(3 * i + d);
        }
    }
    const std::uint64_t* sorted = radix_sort(sort_keys, sort_spare, sides);
    std::int32_t ranks = 0;
    for (std::int32_t i = 0; i < sides; ++i) {
        if (i == 0 || sorted[i] >> KEY_BITS != sorted[i - 1] >> KEY_BITS) ++ranks;
        side_ranks[key_of(sorted[i])] = ranks;
    }

    // The Orientations grouped by the rank of their shorter side, by counting.
    std::fill(group_ends, group_ends + ranks + 1, 0);
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t* r = side_ranks + 3 * i;
        const std::int32_t bases[3][2] = {{r[1], r[2]}, {r[0], r[2]}, {r[0], r[1]}};
        for (std::int32_t t = 0; t < 3; ++t) {
            short_ranks[3 * i + t] = std::min(bases[t][0], bases[t][1]);
            long_ranks[3 * i + t] = std::max(bases[t][0], bases[t][1]);
            ++group_ends[short_ranks[3 * i + t]];
        }
    }
    for (std::int32_t r = 1; r <= ranks; ++r) group_ends[r] += group_ends[r - 1];
    for (std::int32_t key = sides - 1; key >= 0; --key) {
        by_short_rank[--group_ends[short_ranks[key]]] = key;
    }
    // group_ends[r] is now where the group of rank r starts.

    // From the smallest base up: every Orientation an Orientation can carry has a smaller shorter
    // side, so it is in the tree already, and the Orientations of one group, which carry none of
    // one another, all look before any of them goes in.
    std::fill(tree, tree + ranks + 1, 0);
    for (std::int32_t r = 1; r <= ranks; ++r) {
        const std::int32_t first = group_ends[r];
        const std::int32_t end = r < ranks ? group_ends[r + 1] : sides;
        for (std::int32_t i = first; i < end; ++i) {
            const std::int32_t key = by_short_rank[i];
            std::uint64_t below = 0;  // over the placed Orientations with a smaller longer side
            for (std::int32_t p = long_ranks[key] - 1; p > 0; p &= p - 1) {
                below = std::max(below, tree[p]);
            }
            above[key] = below == 0 ? -1 : key_of_entry(below);
            entries[key] = ((below >> KEY_BITS) + std::uint64_t(heights[key])) << KEY_BITS |
                           (KEY_MASK - std::uint64_t(key));
        }
        for (std::int32_t i = first; i < end; ++i) {
            const std::int32_t key = by_short_rank[i];
            for (std::int32_t p = long_ranks[key]; p <= ranks; p += p & -p) {
                tree[p] = std::max(tree[p], entries[key]);
            }
        }
    }
    std::uint64_t best = 0;
    for (std::int32_t p = ranks; p > 0; p &= p - 1) best = std::max(best, tree[p]);
    return tower_from(best);
}
