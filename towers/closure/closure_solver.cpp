#include "closure_solver.h"

#include <algorithm>
#include <initializer_list>

#include "closure_kernels.h"
#include "closure_tall.h"

namespace {

// Orientation i: base sides lo[i] <= hi[i] and its height.
std::int32_t lo[MAX_NODES];
std::int32_t hi[MAX_NODES];
std::int32_t height[MAX_NODES];
// Never cleared: each case overwrites only its own corner.
alignas(64) std::int32_t weight[MAX_NODES * MAX_NODES];

// The fastest path this processor runs, chosen once: every case takes the same path (but where a
// test chooses another, use_closure_path).
const ClosurePath* path = &first_runnable(CLOSURE_PATHS);

constexpr std::int64_t TOWER_LIMIT = -std::int64_t{NO_EDGE};

void add_orientation(std::int32_t k, std::int32_t p, std::int32_t q, std::int32_t h) {
    lo[k] = p < q ? p : q;
    hi[k] = p < q ? q : p;
    height[k] = h;
}

// The tallest tower of the k Orientations in 64 bits: orientation i, taken in descending order
// of lo, rests on the tallest tower among those before it with larger sides.
std::int64_t tallest_tower(std::int32_t k) {
    static std::int32_t order[MAX_NODES];
    static std::int64_t tallest[MAX_NODES];
    for (std::int32_t i = 0; i < k; ++i) order[i] = i;
    std::sort(order, order + k, [](std::int32_t a, std::int32_t b) { return lo[a] > lo[b]; });
    std::int64_t result = 0;
    for (std::int32_t i = 0; i < k; ++i) {
        const std::int32_t u = order[i];
        std::int64_t below = 0;
        for (std::int32_t j = 0; j < i; ++j) {
            const std::int32_t v = order[j];
            if (lo[u] < lo[v] && hi[u] < hi[v] && tallest[j] > below) below = tallest[j];
        }
        tallest[i] = below + height[u];
        result = std::max(result, tallest[i]);
    }
    return result;
}

// The terminals' self-entries keep what an earlier case left (0 at start), which lies in
// [NO_EDGE, 0] after cases with positive dimensions. Holding them there keeps a case with other
// dimensions from changing the answers of the cases after it.
std::int32_t held_self_entry(std::int32_t value) {
    return value > 0 ? 0 : value < NO_EDGE ? NO_EDGE : value;
}

}  // namespace

void use_closure_path(const ClosurePath& chosen) {
    path = &chosen;
}

std::int32_t* closure_weights() {
    return weight;
}

ClosureOrder expand_orientations(std::int32_t count, const Block* blocks) {
    for (std::int32_t i = 0; i < count; ++i) {
        // A copy: the stores below might otherwise be taken to change the Block.
        const Block b = blocks[i];
        add_orientation(3 * i, b.x, b.y, b.z);
        add_orientation(3 * i + 1, b.x, b.z, b.y);
        add_orientation(3 * i + 2, b.y, b.z, b.x);
    }
    // Only when the bound reaches the limit is the tallest tower itself found.
    const std::int64_t bound = tower_bound(count, blocks);
    if (bound < 0) return ClosureOrder::plain;
    if (bound < TOWER_LIMIT || tallest_tower(3 * count) < TOWER_LIMIT) return ClosureOrder::any;
    return ClosureOrder::tall;
}

std::int64_t solve_closure(std::int32_t count, const Block* blocks) {
    if (count <= 0) return NO_EDGE;
    const ClosureOrder order = expand_orientations(count, blocks);
    const std::int32_t k = 3 * count;
    const std::int32_t s = k;      // top terminal
    const std::int32_t t = k + 1;  // ground terminal
    for (const std::int32_t terminal : {s, t}) {
        std::int32_t& self = weight[terminal * MAX_NODES + terminal];
        self = held_self_entry(self);
    }
    if (order == ClosureOrder::tall) {
        return close_tall(path->close_tall_rows, weight, lo, hi, height, k);
    }
    if (order == ClosureOrder::plain) {
        path->fill_fit_graph(weight, lo, hi, height, k);
        close_plain(weight, k + 2);
    } else {
        path->fill_fit_graph(weight, lo, hi, height, k);
        path->close_tiled(weight, k + 2);
    }
    return weight[s * MAX_NODES + t];
}

namespace {

// The most nodes of a case closed in lanes.
constexpr std::int32_t LANE_NODES = 3 * CLOSURE_LANES_MAX_BLOCKS + 2;

// The largest dimension of the count Blocks.
std::int32_t largest_side(std::int32_t count, const Block* blocks) {
    std::int32_t largest = blocks[0].x;
    for (std::int32_t i = 0; i < count; ++i) {
        largest = std::max({largest, blocks[i].x, blocks[i].y, blocks[i].z});
    }
    return largest;
}

// How a case of 1 to CLOSURE_LANES_MAX_BLOCKS Blocks is closed, as expand_orientations decides,
// but found at once where it can be: in 32-bit lanes (any) where the bound (tower_bound) or else
// the tallest tower is below -NO_EDGE, so that its corner has no positive cycle and every
// diagonal entry stays at or below 0; in 64-bit lanes (tall) where a Block is a tower of -NO_EDGE
// by itself, standing on its longest side, or else where the tallest tower reaches -NO_EDGE. The
// tallest tower is found only where neither the bound nor a side decides. A case with a
// dimension of 0 or less (plain) is not closed in lanes.
ClosureOrder lane_order(std::int32_t count, const Block* blocks) {
    const std::int64_t bound = tower_bound(count, blocks);
    if (bound < 0) return ClosureOrder::plain;
    if (bound < TOWER_LIMIT) return ClosureOrder::any;
    if (largest_side(count, blocks) >= TOWER_LIMIT) return ClosureOrder::tall;
    return expand_orientations(count, blocks);
}

// Sides up to this bound every case of up to CLOSURE_LANES_MAX_BLOCKS Blocks below -NO_EDGE (a
// Block adds at most two sides to tower_bound): where all of a group's dimensions are positive and
// no larger, the bound of every case of 1 to CLOSURE_LANES_MAX_BLOCKS Blocks is below it.
constexpr std::int32_t LOW_SIDE =
    static_cast<std::int32_t>((TOWER_LIMIT - 1) / (2 * CLOSURE_LANES_MAX_BLOCKS));

// A run of cases closed in lanes, listed as it is gathered: per Block count the cases of that
// count in run order, those in 32-bit lanes and the tall ones apart, and where each case and the
// last of each count are.
struct LaneRun {
    std::int32_t cases;
    std::int32_t count[TOWER_GROUP_CASES];
    // Case i is case place[i] of its count's list of its kind.
    std::int32_t place[TOWER_GROUP_CASES];
    std::int32_t listed[CLOSURE_LANES_MAX_BLOCKS + 1];
    // The last case of each listed count.
    std::int32_t last[CLOSURE_LANES_MAX_BLOCKS + 1];
    const Block* of_count[CLOSURE_LANES_MAX_BLOCKS + 1][TOWER_GROUP_CASES];
    std::int32_t heights[CLOSURE_LANES_MAX_BLOCKS + 1][TOWER_GROUP_CASES];
    // A count's cases in 32-bit lanes, then its tall ones.
    std::int32_t diagonals[CLOSURE_LANES_MAX_BLOCKS + 1][TOWER_GROUP_CASES * LANE_NODES];
    std::int32_t corners[CLOSURE_LANES_MAX_BLOCKS + 1][LANE_NODES * LANE_NODES];
    // Which cases are tall, and the lists of those of each count.
    bool tall[TOWER_GROUP_CASES];
    std::int32_t tall_listed[CLOSURE_LANES_MAX_BLOCKS + 1];
    const Block* tall_of_count[CLOSURE_LANES_MAX_BLOCKS + 1][TOWER_GROUP_CASES];
    std::int64_t tall_heights[CLOSURE_LANES_MAX_BLOCKS + 1][TOWER_GROUP_CASES];
};

LaneRun run;

void add_to_run(std::int32_t count, const Block* blocks, bool tall) {
    std::int32_t& listed = tall ? run.tall_listed[count] : run.listed[count];
    run.count[run.cases] = count;
    run.tall[run.cases] = tall;
    run.place[run.cases] = listed;
    (tall ? run.tall_of_count : run.of_count)[count][listed++] = blocks;
    run.last[count] = run.cases++;
}

// Closes the cases of run in lanes, leaves the weight matrix as solving them one at a time would,
// puts their heights in heights and empties run. Within a case no entry but the terminals'
// self-entries depends on what they enter with (they stay at or below 0, so no relaxation through
// them stores a larger value), and each of those ends as the larger of what it entered with and
// what close_lanes gives it from NO_EDGE; a tall case's diagonal entries are all NO_EDGE, as no
// path leads from a node back to it, so its self-entries keep what they enter with, as
// close_tall keeps them. So the heights come from the lanes alone, the matrix
// from the corners of the cases that no later case covers, and the self-entries from one pass in
// case order over the diagonal entries where a terminal of some count stands: those at 3 * c and
// 3 * c + 1 for each count c, which a case of more Blocks overwrites with its own, a case of c
// Blocks raises to its own, and a case of fewer leaves. Only the last case of a count may be last
// to cover its corner, since the next case of that count covers it.
void close_run(std::int64_t* heights) {
    const std::int32_t cases = run.cases;
    // The counts whose last case covers what no later case covers, latest first.
    std::int32_t covering[CLOSURE_LANES_MAX_BLOCKS];
    std::int32_t covering_count = 0;
    {
        std::int32_t by_last[CLOSURE_LANES_MAX_BLOCKS];
        std::int32_t listed_counts = 0;
        for (std::int32_t c = 1; c <= CLOSURE_LANES_MAX_BLOCKS; ++c) {
            if (run.listed[c] + run.tall_listed[c] == 0) continue;
            std::int32_t at = listed_counts++;
            for (; at > 0 && run.last[by_last[at - 1]] < run.last[c]; --at) {
                by_last[at] = by_last[at - 1];
            }
            by_last[at] = c;
        }
        std::int32_t widest = 0;
        for (std::int32_t j = 0; j < listed_counts; ++j) {
            if (by_last[j] <= widest) continue;
            widest = by_last[j];
            covering[covering_count++] = widest;
        }
    }
    bool keeps[CLOSURE_LANES_MAX_BLOCKS + 1] = {};
    for (std::int32_t j = 0; j < covering_count; ++j) keeps[covering[j]] = true;
    for (std::int32_t c = 1; c <= CLOSURE_LANES_MAX_BLOCKS; ++c) {
        const std::int32_t listed = run.listed[c];
        const std::int32_t tall_listed = run.tall_listed[c];
        if (listed + tall_listed == 0) continue;
        // The last case of the count, in the list of its kind, when its corner is kept.
        const bool last_tall = run.tall[run.last[c]];
        const std::int32_t keep = keeps[c] ? run.place[run.last[c]] : -1;
        if (listed != 0) {
            path->close_lanes(c, listed, run.of_count[c], run.heights[c], run.diagonals[c],
                              last_tall ? -1 : keep, run.corners[c]);
        }
        if (tall_listed != 0) {
            path->close_tall_lanes(c, tall_listed, run.tall_of_count[c], run.tall_heights[c],
                                   run.diagonals[c] + listed * (3 * c + 2), last_tall ? keep : -1,
                                   run.corners[c]);
        }
    }
    // Entries c of top and ground: the diagonal entries at 3 * c and 3 * c + 1, held.
    std::int32_t top[CLOSURE_LANES_MAX_BLOCKS + 1];
    std::int32_t ground[CLOSURE_LANES_MAX_BLOCKS + 1];
    for (std::int32_t c = 1; c <= CLOSURE_LANES_MAX_BLOCKS; ++c) {
        top[c] = held_self_entry(weight[3 * c * (MAX_NODES + 1)]);
        ground[c] = held_self_entry(weight[(3 * c + 1) * (MAX_NODES + 1)]);
    }
    // The self-entries the last case of each count leaves.
    std::int32_t left_top[CLOSURE_LANES_MAX_BLOCKS + 1];
    std::int32_t left_ground[CLOSURE_LANES_MAX_BLOCKS + 1];
    for (std::int32_t i = 0; i < cases; ++i) {
        const std::int32_t c = run.count[i];
        const std::int32_t k = 3 * c;
        const std::int32_t place = run.place[i];
        const bool tall = run.tall[i];
        const std::int32_t* own =
            run.diagonals[c] + (tall ? run.listed[c] + place : place) * (k + 2);
        heights[i] = tall ? run.tall_heights[c][place] : run.heights[c][place];
        for (std::int32_t lower = 1; lower < c; ++lower) {
            top[lower] = own[3 * lower];
            ground[lower] = own[3 * lower + 1];
        }
        top[c] = std::max(top[c], own[k]);
        ground[c] = std::max(ground[c], own[k + 1]);
        left_top[c] = top[c];
        left_ground[c] = ground[c];
    }
    std::int32_t covered = 0;
    for (std::int32_t j = 0; j < covering_count; ++j) {
        const std::int32_t c = covering[j];
        const std::int32_t k = 3 * c;
        const std::int32_t n = k + 2;
        const std::int32_t* corner = run.corners[c];
        for (std::int32_t r = 0; r < n; ++r) {
            // Rows below covered keep the later cases' entries in their first covered columns.
            const std::int32_t from = r < covered ? covered : 0;
            std::copy(corner + r * n + from, corner + r * n + n, weight + r * MAX_NODES + from);
        }
        weight[k * MAX_NODES + k] = left_top[c];
        weight[(k + 1) * MAX_NODES + k + 1] = left_ground[c];
        covered = n;
    }
    run.cases = 0;
    std::fill(run.listed, run.listed + CLOSURE_LANES_MAX_BLOCKS + 1, 0);
    std::fill(run.tall_listed, run.tall_listed + CLOSURE_LANES_MAX_BLOCKS + 1, 0);
}

}  // namespace

void solve_closure_group(std::int32_t cases, const std::int32_t* counts, const Block* blocks,
                         std::int64_t* heights) {
    std::int32_t all_blocks = 0;
    for (std::int32_t i = 0; i < cases; ++i) all_blocks += counts[i] > 0 ? counts[i] : 0;
    const bool low = sides_within(all_blocks, blocks, 1, LOW_SIDE);
    std::int32_t run_start = 0;
    for (std::int32_t i = 0; i < cases; ++i) {
        const std::int32_t count = counts[i];
        const bool small = count >= 1 && count <= CLOSURE_LANES_MAX_BLOCKS;
        const ClosureOrder order = !small ? ClosureOrder::plain
                                   : low  ? ClosureOrder::any
                                          : lane_order(count, blocks);
        if (order != ClosureOrder::plain) {
            add_to_run(count, blocks, order == ClosureOrder::tall);
        } else {
            if (run.cases != 0) close_run(heights + run_start);
            heights[i] = solve_closure(count, blocks);
            run_start = i + 1;
        }
        if (count > 0) blocks += count;
    }
    if (run.cases != 0) close_run(heights + run_start);
}
