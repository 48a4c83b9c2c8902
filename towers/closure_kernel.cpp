// What both closure paths share: the fit graph fill and the tiled order; and the choice of path.
#include "closure_kernel.h"

#include <algorithm>

#include "closure_kernel_blocked.h"
#include "cpu_features.h"
#include "closure_solver.h"

namespace {

constexpr std::int32_t PANEL_STRIPS = (MAX_NODES + CLOSURE_STRIP - 1) / CLOSURE_STRIP;
// Asked once: every case takes the same path.
const bool HAS_AVX2 = cpu_has_avx2();

// The current tile's row panel (see TileProduct): reused by every tile of every case.
alignas(64) std::int32_t panel[PANEL_STRIPS * CLOSURE_TILE * CLOSURE_STRIP];

// Copies strips [strip_begin, strip_end) of the size rows from start into the panel.
void pack_panel(const std::int32_t* m, std::int32_t n, std::int32_t start, std::int32_t size,
                std::int32_t strip_begin, std::int32_t strip_end) {
    for (std::int32_t s = strip_begin; s < strip_end; ++s) {
        const std::int32_t first = s * CLOSURE_STRIP;
        const std::int32_t width = std::min(CLOSURE_STRIP, n - first);
        for (std::int32_t k = 0; k < size; ++k) {
            const std::int32_t* from = m + (start + k) * MAX_NODES + first;
            std::int32_t* to = panel + (s * CLOSURE_TILE + k) * CLOSURE_STRIP;
            std::int32_t lane = 0;
            for (; lane < width; ++lane) to[lane] = from[lane];
            for (; lane < CLOSURE_STRIP; ++lane) to[lane] = 0;
        }
    }
}

}  // namespace

// With m declared apart from the Orientations, the compiler vectorises the rows without checking
// for overlap first.
void fill_fit_graph(std::int32_t* __restrict m, const std::int32_t* lo, const std::int32_t* hi,
                    const std::int32_t* height, std::int32_t k) {
    const std::int32_t s = k;      // top terminal
    const std::int32_t t = k + 1;  // ground terminal
    for (std::int32_t u = 0; u < k; ++u) {
        std::int32_t* row = m + u * MAX_NODES;
        for (std::int32_t v = 0; v < k; ++v) {
            // All ones when u rests on v. Without a branch: whether u fits follows no pattern a
            // predictor could learn, and mispredicting it costs a small case more than its closure.
            const std::int32_t fits = -static_cast<std::int32_t>((lo[u] < lo[v]) & (hi[u] < hi[v]));
            row[v] = (height[u] & fits) | (NO_EDGE & ~fits);
        }
        row[s] = NO_EDGE;
        row[t] = height[u];
        m[s * MAX_NODES + u] = 0;
        m[t * MAX_NODES + u] = NO_EDGE;
    }
    m[s * MAX_NODES + t] = NO_EDGE;
    m[t * MAX_NODES + s] = NO_EDGE;
}

void close_tiled(std::int32_t* m, std::int32_t n, TileCloser close_tile, ProductStep multiply) {
    const std::int32_t strips = (n + CLOSURE_STRIP - 1) / CLOSURE_STRIP;
    for (std::int32_t start = 0; start < n; start += CLOSURE_TILE) {
        const std::int32_t size = std::min(CLOSURE_TILE, n - start);
        const std::int32_t end = start + size;
        close_tile(m, start, size);
        if (size == n) return;
        // The tile's own strips are [first, last).
        const std::int32_t first = start / CLOSURE_STRIP;
        const std::int32_t last = (end + CLOSURE_STRIP - 1) / CLOSURE_STRIP;
        const TileProduct p = {m, n, start, size, panel};
        // Step 2 reads the row panel from the copy as it was before the step.
        pack_panel(m, n, start, size, 0, strips);
        multiply(p, start, end, 0, first);
        multiply(p, start, end, last, strips);
        pack_panel(m, n, start, size, 0, first);
        pack_panel(m, n, start, size, last, strips);
        multiply(p, 0, start, 0, strips);
        multiply(p, end, n, 0, strips);
    }
}

void close_fit_graph(std::int32_t* m, const std::int32_t* lo, const std::int32_t* hi,
                     const std::int32_t* height, std::int32_t k) {
    if (HAS_AVX2) {
        close_fit_graph_avx2(m, lo, hi, height, k);
    } else {
        close_fit_graph_portable(m, lo, hi, height, k);
    }
}
