#include "closure_solver.h"

#include <algorithm>
#include <initializer_list>

#include "closure_kernels.h"

namespace {

// Orientation i: base sides lo[i] <= hi[i] and its height.
std::int32_t lo[MAX_NODES];
std::int32_t hi[MAX_NODES];
std::int32_t height[MAX_NODES];
// Never cleared: each case overwrites only its own corner.
alignas(64) std::int32_t weight[MAX_NODES * MAX_NODES];

// Chosen once: every case takes the same path.
const ClosurePath& PATH = first_runnable(CLOSURE_PATHS);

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

// Expands the Blocks into their three Orientations each, in order, and returns whether the case's
// corner may be closed in any order (see closure_order_is_free). On the way it bounds the tallest
// tower: a Block with sides a <= b <= c adds at most a + c to a tower, since of its three
// Orientations only the one with base a x b can rest on another, the one with base b x c, and only
// when all three sides differ. Only when that bound reaches the limit is the tallest tower itself
// found.
inline bool expand(std::int32_t count, const Block* blocks) {
    std::int64_t bound = 0;
    std::int32_t smallest = 1;
    for (std::int32_t i = 0; i < count; ++i) {
        // A copy: the stores below might otherwise be taken to change the Block.
        const Block b = blocks[i];
        add_orientation(3 * i, b.x, b.y, b.z);
        add_orientation(3 * i + 1, b.x, b.z, b.y);
        add_orientation(3 * i + 2, b.y, b.z, b.x);
        const std::int32_t low_xy = b.x < b.y ? b.x : b.y;
        const std::int32_t high_xy = b.x < b.y ? b.y : b.x;
        const std::int32_t low = low_xy < b.z ? low_xy : b.z;
        const std::int32_t high = high_xy > b.z ? high_xy : b.z;
        smallest = low < smallest ? low : smallest;
        bound += std::int64_t{low} + high;
    }
    if (smallest <= 0) return false;
    return bound < TOWER_LIMIT || tallest_tower(3 * count) < TOWER_LIMIT;
}

}  // namespace

std::int32_t* closure_weights() {
    return weight;
}

bool closure_order_is_free(std::int32_t count, const Block* blocks) {
    return expand(count, blocks);
}

std::int32_t solve_closure(std::int32_t count, const Block* blocks) {
    if (count <= 0) return NO_EDGE;
    const bool free_order = expand(count, blocks);
    const std::int32_t k = 3 * count;
    const std::int32_t s = k;      // top terminal
    const std::int32_t t = k + 1;  // ground terminal
    // The self-entries of s and t keep what an earlier case left (0 at start), which lies in
    // [NO_EDGE, 0] after cases with positive dimensions and towers lower than -NO_EDGE. Holding
    // them there keeps a case outside those bounds from changing the answers of the cases after
    // it.
    for (const std::int32_t terminal : {s, t}) {
        std::int32_t& self = weight[terminal * MAX_NODES + terminal];
        if (self > 0 || self < NO_EDGE) self = self > 0 ? 0 : NO_EDGE;
    }
    if (!free_order) {
        PATH.fill_fit_graph(weight, lo, hi, height, k);
        close_plain(weight, k + 2);
    } else if (count <= CLOSURE_SMALL_MAX_BLOCKS) {
        PATH.close_small(weight, lo, hi, height, k);
    } else {
        PATH.fill_fit_graph(weight, lo, hi, height, k);
        PATH.close_tiled(weight, k + 2);
    }
    return weight[s * MAX_NODES + t];
}
