// The heaviest paths between the Orientations of a tall case, row by row in the order of their
// bases (closure_tall.h), in 64-bit lanes: one source in generic vectors, built once per kernel
// target.
//
// In that order every path goes from an earlier Orientation to a later one, so row r needs only
// the rows after it: the heaviest path from r to q either is the edge r -> q or takes a first edge
// r -> v and then the heaviest path from v, which row v already holds. So row r starts as its own
// edges and takes each row v it rests on, raised by height[r], entry by entry: a run of adds and
// maxima with nothing carried from one entry to the next, which fills vectors. Every sum is of a
// height and an entry, and entries lie in [NO_PATH, 2^41), so none leaves 64 bits.
#include <algorithm>

#include "closure_kernels.h"
#include "closure_tall.h"
#include "simd.h"

namespace KERNEL_TARGET {
namespace {

using Wide = simd::Vector<std::int64_t>;
constexpr std::int32_t LANES = simd::LANES_OF<Wide>;

// to[i] = max(to[i], add + from[i]) for i < n.
void take_row(std::int64_t* to, const std::int64_t* from, std::int64_t add, std::int32_t n) {
    const Wide raise = simd::splat<Wide>(add);
    std::int32_t i = 0;
    for (; i + LANES <= n; i += LANES) {
        const Wide through = simd::wrapping_add(raise, simd::load<Wide>(from + i));
        simd::store(to + i, simd::max(simd::load<Wide>(to + i), through));
    }
    for (; i < n; ++i) to[i] = std::max(to[i], add + from[i]);
}

}  // namespace

void close_tall_rows(const std::int32_t* lo, const std::int32_t* hi, const std::int32_t* height,
                     std::int32_t k, std::int64_t* rows) {
    for (std::int32_t r = k - 1; r >= 0; --r) {
        std::int64_t* row = rows + tall_row_start(r, k);
        const std::int32_t lo_r = lo[r];
        const std::int32_t hi_r = hi[r];
        const std::int64_t h = height[r];
        for (std::int32_t q = r + 1; q < k; ++q) {
            row[q - r - 1] = lo_r < lo[q] && hi_r < hi[q] ? h : NO_PATH;
        }
        row[k - r - 1] = h;  // the ground terminal
        for (std::int32_t v = r + 1; v < k; ++v) {
            if (lo_r < lo[v] && hi_r < hi[v]) {
                take_row(row + (v - r), rows + tall_row_start(v, k), h, k - v);
            }
        }
    }
}

}  // namespace KERNEL_TARGET
