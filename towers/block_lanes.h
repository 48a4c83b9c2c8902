// For the kernels that solve small cases side by side, one case per vector lane: the Blocks of a
// group of cases turned into vectors. Include it from kernel sources only.
#pragma once

#include <cstdint>
#include <utility>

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
    const Block* b[LANES];
    for (int l = 0; l < LANES; ++l) b[l] = blocks[l < lanes ? l : lanes - 1];
    // Each vector straight from the lanes' values: stores of single lanes read back as a vector
    // would wait for every store to land first.
    [&]<int... L>(std::integer_sequence<int, L...>) {
        for (std::int32_t i = 0; i < BLOCKS; ++i) {
            x[i] = Lanes{b[L][i].x...};
            y[i] = Lanes{b[L][i].y...};
            z[i] = Lanes{b[L][i].z...};
        }
    }
    (std::make_integer_sequence<int, LANES>{});
}

}  // namespace KERNEL_TARGET
