// The ranks of a few values in generic vectors, one source built once per kernel target: a
// vector of values at a time, one per lane, each compared with every value j in turn. Value j
// comes before the value in a lane when it is larger, or equal and earlier in the list (j smaller
// than the lane's index); the test yields all ones (-1) in the lanes where it holds, so
// subtracting it counts them. A last, partial vector is read from and written to a copy, so
// nothing outside 0..n-1 is touched.
#include "simd.h"
#include "sorted_kernels.h"

namespace KERNEL_TARGET {
namespace {

using Lanes = simd::Vector<std::int32_t>;
constexpr std::int32_t LANES = simd::LANES_OF<Lanes>;

// The ranks of the values in lanes [first, first + LANES) of mine.
Lanes ranks_of(const std::int32_t* values, std::int32_t n, std::int32_t first, Lanes mine) {
    const Lanes index = simd::iota<Lanes>() + first;
    Lanes before = {};
    for (std::int32_t j = 0; j < n; ++j) {
        const Lanes value = simd::splat<Lanes>(values[j]);
        const Lanes earlier = simd::splat<Lanes>(j) < index;
        before -= (value > mine) | ((value == mine) & earlier);
    }
    return before;
}

}  // namespace

void rank(const std::int32_t* values, std::int32_t n, std::int32_t* ranks) {
    std::int32_t first = 0;
    for (; first + LANES <= n; first += LANES) {
        const Lanes mine = simd::load<Lanes>(values + first);
        simd::store(ranks + first, ranks_of(values, n, first, mine));
    }
    if (first == n) return;
    std::int32_t lanes[LANES] = {};
    for (std::int32_t i = 0; first + i < n; ++i) lanes[i] = values[first + i];
    simd::store(lanes, ranks_of(values, n, first, simd::load<Lanes>(lanes)));
    for (std::int32_t i = 0; first + i < n; ++i) ranks[first + i] = lanes[i];
}

}  // namespace KERNEL_TARGET
