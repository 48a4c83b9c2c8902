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

// Whether a case's Blocks bound its tallest tower below -NO_EDGE (tower_bound), with positive
// dimensions: so its corner may be closed in any order, and in lanes when it is small.
bool bounded_low(std::int32_t count, const Block* blocks) {
    const std::int64_t bound = tower_bound(count, blocks);
    return bound >= 0 && bound < TOWER_LIMIT;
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
    if (order == ClosureOrder::tall) return close_tall(weight, lo, hi, height, k);
    if (order == ClosureOrder::plain) {
        path->fill_fit_graph(weight, lo, hi, height, k);
        close_plain(weight, k + 2);
    } else if (count <= CLOSURE_SMALL_MAX_BLOCKS && path->vector_bytes >= 32) {
        // In registers where they are wide enough to hold the corner (closure_limits.h).
        path->close_small(weight, lo, hi, height, k);
    } else {
        path->fill_fit_graph(weight, lo, hi, height, k);
        path->close_tiled(weight, k + 2);
    }
    return weight[s * MAX_NODES + t];
}

namespace {

// The most nodes of a case closed in lanes.
constexpr std::int32_t LANE_NODES = 3 * CLOSURE_LANES_MAX_BLOCKS + 2;

// Whether a case may be closed in lanes: it is small and bounded_low, so its corner has no
// positive cycle and every diagonal entry stays at or below 0.
bool fits_lanes(std::int32_t count, const Block* blocks) {
    return count >= 1 && count <= CLOSURE_LANES_MAX_BLOCKS && bounded_low(count, blocks);
}

// A run of cases closed in lanes: their Blocks, and per Block count the cases of that count in
// run order.
struct LaneRun {
    const Block* first[TOWER_GROUP_CASES];
    std::int32_t count[TOWER_GROUP_CASES];
    // Case i is case place[i] of its count's list.
    std::int32_t place[TOWER_GROUP_CASES];
    // Whether no later case of the run has as many nodes: its corner is what the run leaves.
    bool last_to_cover[TOWER_GROUP_CASES];
    const Block* of_count[CLOSURE_LANES_MAX_BLOCKS + 1][TOWER_GROUP_CASES];
    std::int32_t heights[CLOSURE_LANES_MAX_BLOCKS + 1][TOWER_GROUP_CASES];
    std::int32_t diagonals[CLOSURE_LANES_MAX_BLOCKS + 1][TOWER_GROUP_CASES * LANE_NODES];
    std::int32_t corners[CLOSURE_LANES_MAX_BLOCKS + 1][LANE_NODES * LANE_NODES];
    // The terminals' self-entries each case leaves, from what the cases before it left.
    std::int32_t self_top[TOWER_GROUP_CASES];
    std::int32_t self_ground[TOWER_GROUP_CASES];
};

LaneRun run;

// Closes cases [0, cases) of run in lanes and leaves the weight matrix as solving them one at a
// time would. Within a case no entry but the terminals' self-entries depends on what they enter
// with (they stay at or below 0, so no relaxation through them stores a larger value), and each of
// those ends as the larger of what it entered with and what close_lanes gives it from NO_EDGE.
// So the heights come from the lanes alone, the self-entries from one pass over the diagonal in
// case order, and the matrix from the corners of the cases that no later case covers.
void close_run(std::int32_t cases, std::int64_t* heights) {
    std::int32_t listed[CLOSURE_LANES_MAX_BLOCKS + 1] = {};
    std::int32_t covered = 0;
    for (std::int32_t i = cases - 1; i >= 0; --i) {
        const std::int32_t n = 3 * run.count[i] + 2;
        run.last_to_cover[i] = n > covered;
        covered = std::max(covered, n);
    }
    for (std::int32_t i = 0; i < cases; ++i) {
        const std::int32_t c = run.count[i];
        run.place[i] = listed[c];
        run.of_count[c][listed[c]++] = run.first[i];
    }
    for (std::int32_t c = 1; c <= CLOSURE_LANES_MAX_BLOCKS; ++c) {
        if (listed[c] == 0) continue;
        // The last case of a count is the only one of it that may be last to cover its corner.
        std::int32_t keep = -1;
        for (std::int32_t i = cases - 1; i >= 0; --i) {
            if (run.count[i] == c) {
                keep = run.last_to_cover[i] ? run.place[i] : -1;
                break;
            }
        }
        path->close_lanes(c, listed[c], run.of_count[c], run.heights[c], run.diagonals[c], keep,
                          run.corners[c]);
    }
    std::int32_t diagonal[LANE_NODES];
    for (std::int32_t p = 0; p < LANE_NODES; ++p) diagonal[p] = weight[p * MAX_NODES + p];
    for (std::int32_t i = 0; i < cases; ++i) {
        const std::int32_t c = run.count[i];
        const std::int32_t k = 3 * c;
        const std::int32_t* own = run.diagonals[c] + run.place[i] * (k + 2);
        heights[i] = run.heights[c][run.place[i]];
        run.self_top[i] = std::max(held_self_entry(diagonal[k]), own[k]);
        run.self_ground[i] = std::max(held_self_entry(diagonal[k + 1]), own[k + 1]);
        std::copy(own, own + k, diagonal);
        diagonal[k] = run.self_top[i];
        diagonal[k + 1] = run.self_ground[i];
    }
    covered = 0;
    for (std::int32_t i = cases - 1; i >= 0; --i) {
        if (!run.last_to_cover[i]) continue;
        const std::int32_t k = 3 * run.count[i];
        const std::int32_t n = k + 2;
        const std::int32_t* corner = run.corners[run.count[i]];
        for (std::int32_t r = 0; r < n; ++r) {
            // Rows below covered keep the later cases' entries in their first covered columns.
            const std::int32_t from = r < covered ? covered : 0;
            std::copy(corner + r * n + from, corner + r * n + n, weight + r * MAX_NODES + from);
        }
        weight[k * MAX_NODES + k] = run.self_top[i];
        weight[(k + 1) * MAX_NODES + k + 1] = run.self_ground[i];
        covered = n;
    }
}

}  // namespace

void solve_closure_group(std::int32_t cases, const std::int32_t* counts, const Block* blocks,
                         std::int64_t* heights) {
    std::int32_t in_run = 0;
    std::int32_t run_start = 0;
    for (std::int32_t i = 0; i < cases; ++i) {
        const std::int32_t count = counts[i];
        if (fits_lanes(count, blocks)) {
            run.first[in_run] = blocks;
            run.count[in_run++] = count;
        } else {
            if (in_run != 0) close_run(in_run, heights + run_start);
            in_run = 0;
            heights[i] = solve_closure(count, blocks);
            run_start = i + 1;
        }
        if (count > 0) blocks += count;
    }
    if (in_run != 0) close_run(in_run, heights + run_start);
}
