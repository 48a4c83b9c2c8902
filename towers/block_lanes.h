// For the kernels that solve small cases side by side, one case per vector lane: the Blocks of a
// group of cases turned into vectors. Include it from kernel sources only.
#pragma once

#include <cstdint>

#include "simd.h"
#include "tower_block.h"

namespace KERNEL_TARGET {

// The dimensions of up to a vector's lanes of cases of BLOCKS Blocks each, case c's Blocks being
// blocks[c][0..BLOCKS-1]: lane l of x[i], y[i] and z[i] holds Block i of case l. Lanes past the
// last of the lanes cases repeat it. REQUIRES: 1 <= lanes <= the lane count of Lanes.
template <std::int32_t BLOCKS, class Lanes>
void load_block_lanes(const Block* const* blocks, std::int32_t lanes, Lanes (&x)[BLOCKS],
                      Lanes (&y)[BLOCKS], Lanes (&z)[BLOCKS]) {
    constexpr int LANES = simd::LANES_OF<Lanes>;
    alignas(64) std::int32_t dims[3][BLOCKS][LANES];
    for (int l = 0; l < LANES; ++l) {
        const Block* b = blocks[l < lanes ? l : lanes - 1];
        for (std::int32_t i = 0; i < BLOCKS; ++i) {
            dims[0][i][l] = b[i].x;
            dims[1][i][l] = b[i].y;
            dims[2][i][l] = b[i].z;
        }
    }
    for (std::int32_t i = 0; i < BLOCKS; ++i) {
        x[i] = simd::load<Lanes>(dims[0][i]);
        y[i] = simd::load<Lanes>(dims[1][i]);
        z[i] = simd::load<Lanes>(dims[2][i]);
    }
}

}  // namespace KERNEL_TARGET
