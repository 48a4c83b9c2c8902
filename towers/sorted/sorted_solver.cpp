#include "sorted_solver.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "sorted_kernels.h"

namespace {

// Every dimension of a Block is the a of exactly two of its Placements, listed one after the
// other, so sorting the dimensions sorts the Placements: dimension i (x, y, z of Block 0, then of
// Block 1, ...) becomes Placements 2r and 2r + 1 of the sorted list when r dimensions come before
// it. Ties keep the order of the dimensions, so the list is that of a stable sort of all
// Placements as listed.
constexpr std::int32_t MAX_DIMENSIONS = MAX_PLACEMENTS / 2;
std::int32_t dimensions[MAX_DIMENSIONS];

// The Placement list, sorted by descending a, held as one column per field for the table fill.
alignas(32) std::int32_t list_a[MAX_PLACEMENTS];
alignas(32) std::int32_t list_b[MAX_PLACEMENTS];
alignas(32) std::int32_t list_h[MAX_PLACEMENTS];
// Entry i: the greatest height of a tower whose top block is sorted Placement i.
alignas(32) std::int32_t table[MAX_PLACEMENTS];
// The same in 64 bits, for the cases whose 32-bit entries may pass 2^31.
alignas(32) std::int64_t tall_table[MAX_PLACEMENTS];

// With positive dimensions the 32-bit table holds the true heights while its entries stay below
// 2^31: an entry is a height below 2^31 plus 0 or an earlier entry, so while the earlier ones are
// true, an entry that passes 2^31 wraps to a negative value and one that does not is true. So a
// case whose tower bound (tower_bound) is below 2^31 is true in 32 bits; another case with
// positive dimensions is filled in 64 bits, which holds the same heights where the 32-bit table
// would be true.
constexpr std::int64_t WRAP_BOUND = std::int64_t{1} << 31;

// Radix sort keys: the dimension, in descending order, in the upper half; its index in the lower.
std::uint64_t keys[MAX_DIMENSIONS];
std::uint64_t spare_keys[MAX_DIMENSIONS];
constexpr std::int32_t DIGITS = 4;  // bytes of the upper half
std::uint32_t digit_counts[DIGITS][256];

// The place of each dimension in the sorted order.
std::int32_t ranks[MAX_DIMENSIONS];
// Up to this many dimensions, ranking by comparing all pairs, with no branch on the data, beats
// the radix sort's passes over its counts.
constexpr std::int32_t RANK_BY_PAIRS_MAX = 32;

// The fastest path this processor runs, chosen once: every case takes the same path (but where a
// test chooses another, use_sorted_path).
const SortedPath* path = &first_runnable(SORTED_PATHS);

// Writes the two Placements whose a is a dimension of a Block as Placements 2r and 2r + 1 of the
// sorted list; first and second are the Block's other two dimensions in the Block's order.
void place(std::int32_t r, std::int32_t a, std::int32_t first, std::int32_t second) {
    list_a[2 * r] = a;
    list_b[2 * r] = first;
    list_h[2 * r] = second;
    list_a[2 * r + 1] = a;
    list_b[2 * r + 1] = second;
    list_h[2 * r + 1] = first;
}

// Block (x, y, z) lists (x, y, z), (x, z, y), (y, x, z), (y, z, x), (z, x, y), (z, y, x).
void place_block(const std::int32_t* rank, const std::int32_t* dims) {
    place(rank[0], dims[0], dims[1], dims[2]);
    place(rank[1], dims[1], dims[0], dims[2]);
    place(rank[2], dims[2], dims[0], dims[1]);
}

// Ranks the n dimensions by a radix sort of their keys, one byte per pass from the lowest; a pass
// is skipped when every key has the same byte there. Radix sorts are stable.
void rank_by_radix_sort(std::int32_t n) {
    std::memset(digit_counts, 0, sizeof digit_counts);
    for (std::int32_t i = 0; i < n; ++i) {
        // Flipping the lower 31 bits turns signed ascending order into unsigned descending.
        const std::uint32_t upper = static_cast<std::uint32_t>(dimensions[i]) ^ 0x7fffffffu;
        keys[i] = std::uint64_t{upper} << 32 | static_cast<std::uint32_t>(i);
        for (std::int32_t d = 0; d < DIGITS; ++d) ++digit_counts[d][(upper >> (8 * d)) & 0xff];
    }
    std::uint64_t* from = keys;
    std::uint64_t* to = spare_keys;
    for (std::int32_t d = 0; d < DIGITS; ++d) {
        const std::int32_t shift = 32 + 8 * d;
        std::uint32_t* next = digit_counts[d];  // becomes the next free place for each byte
        if (next[(from[0] >> shift) & 0xff] == static_cast<std::uint32_t>(n)) continue;
        std::uint32_t offset = 0;
        for (std::uint32_t& count : digit_counts[d]) offset += std::exchange(count, offset);
        for (std::int32_t i = 0; i < n; ++i) to[next[(from[i] >> shift) & 0xff]++] = from[i];
        std::swap(from, to);
    }
    for (std::int32_t r = 0; r < n; ++r) ranks[static_cast<std::uint32_t>(from[r])] = r;
}

// Whether the 32-bit table of the count Blocks may pass 2^31 with positive dimensions.
bool may_wrap(std::int32_t count, const Block* blocks) {
    return tower_bound(count, blocks) >= WRAP_BOUND;
}

}  // namespace

void use_sorted_path(const SortedPath& chosen) {
    path = &chosen;
}

std::int64_t solve_sorted(std::int32_t count, const Block* blocks) {
    if (count <= 0) return NO_TOWER;
    if (count <= SORTED_SMALL_MAX_BLOCKS && !may_wrap(count, blocks)) {
        return path->solve_small(count, blocks);
    }
    const std::int32_t n = 3 * count;
    // The largest dimension bounds tower_bound: a Block adds at most two of them to it.
    std::int32_t largest = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const Block b = blocks[i];
        dimensions[3 * i] = b.x;
        dimensions[3 * i + 1] = b.y;
        dimensions[3 * i + 2] = b.z;
        largest = std::max({largest, b.x, b.y, b.z});
    }
    const bool wrap = 2 * std::int64_t{count} * largest >= WRAP_BOUND && may_wrap(count, blocks);
    if (n > RANK_BY_PAIRS_MAX) {
        rank_by_radix_sort(n);
    } else {
        path->rank(dimensions, n, ranks);
    }
    for (std::int32_t i = 0; i < n; i += 3) place_block(ranks + i, dimensions + i);
    // Where the 32-bit table holds the true heights, the 64-bit one holds the same.
    if (wrap) return path->fill_tall_table(list_a, list_b, list_h, 2 * n, tall_table);
    return path->fill_table(list_a, list_b, list_h, 2 * n, table);
}

namespace {

// The cases of a group by Block count, and their heights, in group order within each count; and
// those of one count whose tables may pass 2^31.
struct LaneCases {
    const Block* of_count[SORTED_LANES_MAX_BLOCKS + 1][TOWER_GROUP_CASES];
    std::int32_t index[SORTED_LANES_MAX_BLOCKS + 1][TOWER_GROUP_CASES];
    std::int32_t heights[TOWER_GROUP_CASES];
    const Block* tall_of_count[TOWER_GROUP_CASES];
    std::int32_t tall_index[TOWER_GROUP_CASES];
    std::int64_t tall_heights[TOWER_GROUP_CASES];
};

LaneCases lane_cases;

// Whether cases of count Blocks are solved side by side in lanes. With 16-byte vectors, 4 lanes
// of tables of 12 to 24 Placements each cost more than solve_small's one case at a time across a
// vector's lanes, so cases of 2 to SORTED_SMALL_MAX_BLOCKS Blocks take solve_small there.
bool in_lanes(std::int32_t count) {
    if (count < 1 || count > SORTED_LANES_MAX_BLOCKS) return false;
    return path->vector_bytes >= 32 || count == 1 || count > SORTED_SMALL_MAX_BLOCKS;
}

}  // namespace

void solve_sorted_group(std::int32_t cases, const std::int32_t* counts, const Block* blocks,
                        std::int64_t* heights) {
    std::int32_t listed[SORTED_LANES_MAX_BLOCKS + 1] = {};
    for (std::int32_t i = 0; i < cases; ++i) {
        const std::int32_t count = counts[i];
        if (in_lanes(count)) {
            lane_cases.of_count[count][listed[count]] = blocks;
            lane_cases.index[count][listed[count]++] = i;
        } else {
            heights[i] = solve_sorted(count, blocks);
        }
        if (count > 0) blocks += count;
    }
    for (std::int32_t c = 1; c <= SORTED_LANES_MAX_BLOCKS; ++c) {
        if (listed[c] == 0) continue;
        const bool exact =
            path->solve_lanes(c, listed[c], lane_cases.of_count[c], lane_cases.heights);
        // Those whose tables may have passed 2^31, again in 64-bit lanes.
        std::int32_t tall = 0;
        for (std::int32_t i = 0; i < listed[c]; ++i) {
            const Block* const case_blocks = lane_cases.of_count[c][i];
            if (exact || !may_wrap(c, case_blocks)) {
                heights[lane_cases.index[c][i]] = lane_cases.heights[i];
            } else {
                lane_cases.tall_of_count[tall] = case_blocks;
                lane_cases.tall_index[tall++] = lane_cases.index[c][i];
            }
        }
        if (tall == 0) continue;
        path->solve_tall_lanes(c, tall, lane_cases.tall_of_count, lane_cases.tall_heights);
        for (std::int32_t i = 0; i < tall; ++i) {
            heights[lane_cases.tall_index[i]] = lane_cases.tall_heights[i];
        }
    }
}
