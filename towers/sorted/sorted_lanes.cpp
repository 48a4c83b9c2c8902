// Many small cases of one Block count solved side by side, one case per vector lane: a case of a
// few Blocks has too few Placements to fill a vector, and a group of cases fills every lane. Each
// lane sorts its case's dimensions by a sorting network of compare-exchanges, which every lane
// takes in lock step, lists the Placements in that order and fills the stacking table as the
// general path does: in 32-bit lanes, sums wrapping as the table's, or for tall cases in 64-bit
// lanes, where no sum of a case of positive dimensions leaves the range. One source in generic
// vectors, built once per kernel target.
#include "block_lanes.h"
#include "simd.h"
#include "sorted_kernels.h"

namespace KERNEL_TARGET {
namespace {

using Lanes = simd::Vector<std::int32_t>;
using TallLanes = simd::Vector<std::int64_t>;

// A dimension of a Block and the Block's other two dimensions in the Block's order: it is the a
// of the Placements (a, first, second) and (a, second, first).
template <class L>
struct Dimension {
    L a;
    L first;
    L second;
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
template <class L>
void compare_exchange(Dimension<L>& upper, Dimension<L>& lower) {
    const L swap = upper.a < lower.a;
    const Dimension<L> u = upper;
    upper = {simd::max(u.a, lower.a), swap ? lower.first : u.first, swap ? lower.second : u.second};
    lower = {simd::min(u.a, lower.a), swap ? u.first : lower.first, swap ? u.second : lower.second};
}

// Returns whether no dimension exceeds SORTED_LANES_EXACT_SIDE: the solver must know where a
// 32-bit table may pass 2^31, and the lanes hold every dimension in registers here anyway.
template <std::int32_t BLOCKS, class L, class Height>
bool solve_lane_group(const Block* const* blocks, std::int32_t lanes, Height* heights) {
    constexpr std::int32_t D = 3 * BLOCKS;
    constexpr int LANES = simd::LANES_OF<L>;
    L x[BLOCKS];
    L y[BLOCKS];
    L z[BLOCKS];
    load_block_lanes(blocks, lanes, x, y, z);
    L widest = x[0];
    for (std::int32_t i = 0; i < BLOCKS; ++i) {
        widest = simd::max(widest, simd::max(x[i], simd::max(y[i], z[i])));
    }
    Dimension<L> d[D];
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
    L entry[2][D];
    L tallest = d[0].second;
    for (std::int32_t r = 0; r < D; ++r) {
        // The largest entry on which each may rest, or 0: entries are masked to 0 where it does
        // not fit, and best never falls below 0.
        L best_first = L{};
        L best_second = L{};
        for (std::int32_t j = 0; j < r; ++j) {
            const auto above = d[j].a > d[r].a;
            const L under_first = simd::masked(above, entry[0][j]);
            const L under_second = simd::masked(above, entry[1][j]);
            best_first = simd::max(best_first, simd::masked(d[j].first > d[r].first, under_first));
            best_first =
                simd::max(best_first, simd::masked(d[j].second > d[r].first, under_second));
            best_second =
                simd::max(best_second, simd::masked(d[j].first > d[r].second, under_first));
            best_second =
                simd::max(best_second, simd::masked(d[j].second > d[r].second, under_second));
        }
        entry[0][r] = simd::wrapping_add(best_first, d[r].second);
        entry[1][r] = simd::wrapping_add(best_second, d[r].first);
        tallest = simd::max(tallest, simd::max(entry[0][r], entry[1][r]));
    }
    alignas(64) Height lane_values[LANES];
    simd::store(lane_values, tallest);
    for (std::int32_t l = 0; l < lanes; ++l) heights[l] = lane_values[l];
    return !simd::any(widest > simd::splat<L>(SORTED_LANES_EXACT_SIDE));
}

// solve_lanes and solve_tall_lanes, in lanes L; whether no dimension exceeds
// SORTED_LANES_EXACT_SIDE.
template <class L, class Height>
bool solve_lane_groups(std::int32_t count, std::int32_t cases, const Block* const* blocks,
                       Height* heights) {
    constexpr int LANES = simd::LANES_OF<L>;
    return simd::with_constant<1, SORTED_LANES_MAX_BLOCKS>(count, [&](auto constant) {
        constexpr std::int32_t BLOCKS = decltype(constant)::value;
        bool exact = true;
        for (std::int32_t first = 0; first < cases; first += LANES) {
            const std::int32_t lanes = cases - first < LANES ? cases - first : LANES;
            exact &= solve_lane_group<BLOCKS, L>(blocks + first, lanes, heights + first);
        }
        return exact;
    });
}

}  // namespace

bool solve_lanes(std::int32_t count, std::int32_t cases, const Block* const* blocks,
                 std::int32_t* heights) {
    return solve_lane_groups<Lanes>(count, cases, blocks, heights);
}

void solve_tall_lanes(std::int32_t count, std::int32_t cases, const Block* const* blocks,
                      std::int64_t* heights) {
    solve_lane_groups<TallLanes>(count, cases, blocks, heights);
}

}  // namespace KERNEL_TARGET
