// The portable closure path: the tile closer and the tile product of closure_kernel_blocked.h in
// plain C++, for processors without AVX2. The tile closer is the plain loop restricted to the
// tile, reading m[r][mid] once per row (see TileCloser). The product keeps one row's strip in a
// local array while it adds in the tile's entries k = 0, 1, ... and stores it once: the same sums
// and maxima as relaxing in place. Sums are taken in unsigned arithmetic, so they wrap modulo 2^32
// like the plain loop's.
#include <algorithm>

#include "closure_kernel.h"
#include "closure_kernel_blocked.h"
#include "closure_solver.h"

namespace {

std::int32_t relaxed(std::int32_t entry, std::int32_t to_mid, std::int32_t from_mid) {
    const std::int32_t cand = static_cast<std::int32_t>(static_cast<std::uint32_t>(to_mid) +
                                                        static_cast<std::uint32_t>(from_mid));
    return entry < cand ? cand : entry;
}

void close_tile_portable(std::int32_t* m, std::int32_t start, std::int32_t size) {
    for (std::int32_t mid = 0; mid < size; ++mid) {
        const std::int32_t* via = m + (start + mid) * MAX_NODES + start;
        for (std::int32_t r = 0; r < size; ++r) {
            std::int32_t* row = m + (start + r) * MAX_NODES + start;
            const std::int32_t to_mid = row[mid];
            for (std::int32_t q = 0; q < size; ++q) row[q] = relaxed(row[q], to_mid, via[q]);
        }
    }
}

void multiply_portable(const TileProduct& p, std::int32_t row_begin, std::int32_t row_end,
                       std::int32_t strip_begin, std::int32_t strip_end) {
    for (std::int32_t r = row_begin; r < row_end; ++r) {
        std::int32_t* row = p.m + r * MAX_NODES;
        const std::int32_t* to_tile = row + p.start;
        for (std::int32_t s = strip_begin; s < strip_end; ++s) {
            std::int32_t* out = row + s * CLOSURE_STRIP;
            const std::int32_t width = std::min(CLOSURE_STRIP, p.n - s * CLOSURE_STRIP);
            const std::int32_t* from_tile = p.panel + s * CLOSURE_TILE * CLOSURE_STRIP;
            std::int32_t acc[CLOSURE_STRIP] = {};
            std::copy(out, out + width, acc);
            for (std::int32_t k = 0; k < p.size; ++k) {
                const std::int32_t to_mid = to_tile[k];
                const std::int32_t* from_mid = from_tile + k * CLOSURE_STRIP;
                for (std::int32_t lane = 0; lane < CLOSURE_STRIP; ++lane) {
                    acc[lane] = relaxed(acc[lane], to_mid, from_mid[lane]);
                }
            }
            std::copy(acc, acc + width, out);
        }
    }
}

}  // namespace

void close_weights_portable(std::int32_t* m, std::int32_t n) {
    close_tiled(m, n, close_tile_portable, multiply_portable);
}

void close_fit_graph_portable(std::int32_t* m, const std::int32_t* lo, const std::int32_t* hi,
                              const std::int32_t* height, std::int32_t k) {
    fill_fit_graph(m, lo, hi, height, k);
    close_weights_portable(m, k + 2);
}
