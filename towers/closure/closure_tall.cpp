// The closure with sums in 64 bits, for the cases whose tower may reach -NO_EDGE or more: the
// Orientations sorted by their bases, the heaviest paths between them by a kernel, and from those
// every entry of the corner.
//
// Every entry of the rows lies in [NO_PATH, 2^41): it starts there, only grows, and never exceeds
// the weight of a path (closure_tall.h); those without a path stay below NO_PATH + 2^41 < -2^44,
// below NO_EDGE, and those with one are at least 1. The corner takes them by the nodes' places in
// the sorted order: an entry (u, v) whose v does not come after u has no path. The top terminal
// rests on every Orientation at weight 0 and nothing rests on it, so its row is the larger of 0
// and the heaviest path into each node from any Orientation; no path leads into the top terminal
// or out of the ground terminal.
#include "closure_tall.h"

#include <algorithm>
#include <cstdint>

namespace {

// The Orientations in sorted order, and the place of each in it.
std::int32_t order[MAX_NODES];
std::int32_t place[MAX_NODES];
std::int32_t sorted_lo[MAX_NODES];
std::int32_t sorted_hi[MAX_NODES];
std::int32_t sorted_height[MAX_NODES];
// The rows of the heaviest paths, and the heaviest path into each node from any Orientation.
std::int64_t rows[TALL_ROWS_SIZE];
std::int64_t heaviest_into[MAX_NODES];

// An entry held to the 32-bit corner: NO_EDGE where no path leads.
std::int32_t held(std::int64_t value) {
    return value < 0 ? NO_EDGE : value > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(value);
}

}  // namespace

std::int64_t close_tall(CloseTallRows* close_rows, std::int32_t* m, const std::int32_t* lo,
                        const std::int32_t* hi, const std::int32_t* height, std::int32_t k) {
    const std::int32_t s = k;
    const std::int32_t t = k + 1;
    for (std::int32_t u = 0; u < k; ++u) order[u] = u;
    // Ties in lo by the Orientations' own order, so that every run sorts alike; among them no path
    // leads either way, so the order among them changes no weight.
    std::sort(order, order + k, [lo](std::int32_t a, std::int32_t b) {
        return lo[a] < lo[b] || (lo[a] == lo[b] && a < b);
    });
    for (std::int32_t i = 0; i < k; ++i) {
        const std::int32_t u = order[i];
        place[u] = i;
        sorted_lo[i] = lo[u];
        sorted_hi[i] = hi[u];
        sorted_height[i] = height[u];
    }
    close_rows(sorted_lo, sorted_hi, sorted_height, k, rows);

    std::fill(heaviest_into, heaviest_into + k + 1, NO_PATH);
    for (std::int32_t r = 0; r < k; ++r) {
        const std::int64_t* row = rows + tall_row_start(r, k);
        std::int64_t* into = heaviest_into + r + 1;
        for (std::int32_t j = 0; j < k - r; ++j) into[j] = std::max(into[j], row[j]);
    }
    for (std::int32_t u = 0; u < k; ++u) {
        const std::int32_t from = place[u];
        // Entry (from, q) of the rows, for q > from, is rows[before + q].
        const std::int64_t before = tall_row_start(from, k) - (from + 1);
        std::int32_t* out = m + u * MAX_NODES;
        for (std::int32_t v = 0; v < k; ++v) {
            const std::int32_t to = place[v];
            out[v] = to > from ? held(rows[before + to]) : NO_EDGE;
        }
        out[s] = NO_EDGE;
        out[t] = held(rows[before + k]);
        m[s * MAX_NODES + u] = held(std::max<std::int64_t>(0, heaviest_into[from]));
        m[t * MAX_NODES + u] = NO_EDGE;
    }
    m[s * MAX_NODES + t] = held(heaviest_into[k]);
    m[t * MAX_NODES + s] = NO_EDGE;
    return heaviest_into[k];
}
