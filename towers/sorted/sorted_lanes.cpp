// Many small cases of one Block count solved side by side, one case per vector lane: a case of a
// few Blocks has too few Placements to fill a vector, and a group of cases fills every lane. Each
// lane sorts its case's dimensions by a sorting network of compare-exchanges, which every lane
// takes in lock step, lists the Placements in that order and fills the stacking table as the
// general path does. One source in generic vectors, built once per kernel target.
#include "block_lanes.h"
#include "simd.h"
#include "sorted_kernels.h"

namespace KERNEL_TARGET {
namespace {

using Lanes = simd::Vector<std::int32_t>;
constexpr int LANES = simd::LANES_OF<Lanes>;

// A dimension of a Block and the Block's other two dimensions in the Block's order: it is the a
// of the Placements (a, first, second) and (a, second, first).
struct Dimension {
    Lanes a;
    Lanes first;
    Lanes second;
};

// A compare-exchange of a sorting network: the places of the two values it orders.
struct CompareExchange {
    std::int32_t upper;
    std::int32_t lower;
};

template <std::int32_t D>
struct Network {
    std::int32_t count = 0;
    CompareExchange pairs[D * D] = {};
};

// Batcher's odd-even merge sort of D values, for any D: its compare-exchanges are fixed by D
// alone, so every lane takes the same ones, and as a constant they unroll with fixed places. The
// order among equal a does not matter: no Placement rests on one with the same a.
template <std::int32_t D>
constexpr Network<D> merge_network() {
    Network<D> network;
    for (std::int32_t p = 1; p < D; p *= 2) {
        for (std::int32_t k = p; k >= 1; k /= 2) {
            for (std::int32_t j = k % p; j + k < D; j += 2 * k) {
                for (std::int32_t i = 0; i < k && i + j + k < D; ++i) {
                    if ((i + j) / (2 * p) == (i + j + k) / (2 * p)) {
                        network.pairs[network.count++] = {i + j, i + j + k};
                    }
                }
            }
        }
    }
    return network;
}

// Puts the Dimension with the larger a first.
void compare_exchange(Dimension& upper, Dimension& lower) {
    const Lanes swap = upper.a < lower.a;
    const Dimension u = upper;
    upper = {simd::max(u.a, lower.a), swap ? lower.first : u.first, swap ? lower.second : u.second};
    lower = {simd::min(u.a, lower.a), swap ? u.first : lower.first, swap ? u.second : lower.second};
}

// Returns whether no dimension exceeds SORTED_LANES_EXACT_SIDE: the solver must know where a
// 32-bit table may pass 2^31, and the lanes hold every dimension in registers here anyway.
template <std::int32_t BLOCKS>
bool solve_lane_group(const Block* const* blocks, std::int32_t lanes, std::int32_t* heights) {
    constexpr std::int32_t D = 3 * BLOCKS;
    Lanes x[BLOCKS];
    Lanes y[BLOCKS];
    Lanes z[BLOCKS];
    load_block_lanes(blocks, lanes, x, y, z);
    Lanes widest = x[0];
    for (std::int32_t i = 0; i < BLOCKS; ++i) {
        widest = simd::max(widest, simd::max(x[i], simd::max(y[i], z[i])));
    }
    Dimension d[D];
    for (std::int32_t i = 0; i < BLOCKS; ++i) {
        d[3 * i] = {x[i], y[i], z[i]};
        d[3 * i + 1] = {y[i], x[i], z[i]};
        d[3 * i + 2] = {z[i], x[i], y[i]};
    }
    simd::for_each_constant<0, merge_network<D>().count>([&](auto e) {
        constexpr CompareExchange pair = merge_network<D>().pairs[e.value];
        compare_exchange(d[pair.upper], d[pair.lower]);
    });
    // The stacking table in the sorted order, by pairs: dimension r's two Placements (a, first,
    // second) and (a, second, first) are entries 2r and 2r + 1 (entry[0][r] and entry[1][r]). A
    // Placement rests only on those of a dimension with a larger a, and the two of a dimension
    // share their a, so each earlier dimension's a is compared once for both of them.
    Lanes entry[2][D];
    Lanes tallest = d[0].second;
    for (std::int32_t r = 0; r < D; ++r) {
        // The largest entry on which each may rest, or 0: entries are masked to 0 where it does
        // not fit, and best never falls below 0.
        Lanes best_first = Lanes{};
        Lanes best_second = Lanes{};
        for (std::int32_t j = 0; j < r; ++j) {
            const Lanes above = d[j].a > d[r].a;
            const Lanes under_first = above & entry[0][j];
            const Lanes under_second = above & entry[1][j];
            best_first = simd::max(best_first, (d[j].first > d[r].first) & under_first);
            best_first = simd::max(best_first, (d[j].second > d[r].first) & under_second);
            best_second = simd::max(best_second, (d[j].first > d[r].second) & under_first);
            best_second = simd::max(best_second, (d[j].second > d[r].second) & under_second);
        }
        entry[0][r] = simd::wrapping_add(best_first, d[r].second);
        entry[1][r] = simd::wrapping_add(best_second, d[r].first);
        tallest = simd::max(tallest, simd::max(entry[0][r], entry[1][r]));
    }
    alignas(64) std::int32_t lane_values[LANES];
    simd::store(lane_values, tallest);
    for (std::int32_t l = 0; l < lanes; ++l) heights[l] = lane_values[l];
    return !simd::any(widest > simd::splat<Lanes>(SORTED_LANES_EXACT_SIDE));
}

}  // namespace

bool solve_lanes(std::int32_t count, std::int32_t cases, const Block* const* blocks,
                 std::int32_t* heights) {
    return simd::with_constant<1, SORTED_LANES_MAX_BLOCKS>(count, [&](auto constant) {
        constexpr std::int32_t BLOCKS = decltype(constant)::value;
        bool exact = true;
        for (std::int32_t first = 0; first < cases; first += LANES) {
            const std::int32_t lanes = cases - first < LANES ? cases - first : LANES;
            exact &= solve_lane_group<BLOCKS>(blocks + first, lanes, heights + first);
        }
        return exact;
    });
}

}  // namespace KERNEL_TARGET
