#include "closure_solver.h"

#include <initializer_list>

#include "closure_kernel.h"

namespace {

// Orientation i: base sides lo[i] <= hi[i] and its height.
std::int32_t lo[MAX_NODES];
std::int32_t hi[MAX_NODES];
std::int32_t height[MAX_NODES];
// Never cleared: each case overwrites only its own corner.
alignas(64) std::int32_t weight[MAX_NODES * MAX_NODES];

void add_orientation(std::int32_t k, std::int32_t p, std::int32_t q, std::int32_t h) {
    lo[k] = p < q ? p : q;
    hi[k] = p < q ? q : p;
    height[k] = h;
}

}  // namespace

const std::int32_t* closure_weights() { return weight; }

std::int32_t solve_closure(std::int32_t count, const Block* blocks) {
    if (count <= 0) return NO_EDGE;
    const std::int32_t k = 3 * count;
    for (std::int32_t i = 0; i < count; ++i) {
        const Block& b = blocks[i];
        add_orientation(3 * i, b.x, b.y, b.z);
        add_orientation(3 * i + 1, b.x, b.z, b.y);
        add_orientation(3 * i + 2, b.y, b.z, b.x);
    }
    const std::int32_t s = k;      // top terminal
    const std::int32_t t = k + 1;  // ground terminal
    // The self-entries of s and t keep what an earlier case left (0 at start), which is never
    // positive after cases with positive dimensions and towers lower than -NO_EDGE. Capping them at
    // 0 keeps a case outside those bounds from lengthening the paths of the cases after it.
    for (const std::int32_t terminal : {s, t}) {
        std::int32_t& self = weight[terminal * MAX_NODES + terminal];
        if (self > 0) self = 0;
    }
    close_fit_graph(weight, lo, hi, height, k);
    return weight[s * MAX_NODES + t];
}
