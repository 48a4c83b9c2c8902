// The corners of cases of 1 to CLOSURE_SMALL_MAX_BLOCKS Blocks, the most common ones, built,
// closed and stored from vector registers: for them the tiled path would spend more on moving
// entries (the fill of the matrix, the copy of the tile and back) than on relaxing them. One
// source in generic vectors, built once per kernel target.
//
// A vector holds two rows, 2p in its low half and 2p + 1 in its high half, 4 columns (one slice)
// of each; every relaxation needs m[r][mid] in all lanes, and its broadcast stays within each
// half, which is one in-half shuffle on targets with wider vectors and none on those whose
// registers hold a half. The slices of a row start at columns 0, 4, 8, ..., and the last one
// holds the last 4 columns, so it may overlap the one before it; overlapping lanes hold the same
// entry and take the same sums, so they stay equal. With an odd N the high half of the last pair
// repeats row N - 1 and is never stored. The corner stays in registers (those that do not fit
// are spilled by the compiler) through all N steps of the plain mid/row/column order, reading
// m[r][mid] once per row and the row of mid once per mid, as the tiled path's tile closer does
// (closure_tiled.h says why that is exact). Sums wrap modulo 2^32 like the plain loop's.
#include <cstring>

#include "closure_kernels.h"
#include "simd.h"

namespace KERNEL_TARGET {
namespace {

using Slice = simd::Vector<std::int32_t, 4>;  // 4 columns of a row
using Pair = simd::Vector<std::int32_t, 8>;   // the same 4 columns of two rows
constexpr std::int32_t SLICE = 4;

constexpr std::int32_t slice_count(std::int32_t n) {
    return (n + SLICE - 1) / SLICE;
}

constexpr std::int32_t slice_offset(std::int32_t slice, std::int32_t n) {
    return slice < slice_count(n) - 1 ? SLICE * slice : n - SLICE;
}

// The k Orientations of a case and the values its terminals' self-entries keep.
struct FitGraph {
    const std::int32_t* lo;
    const std::int32_t* hi;
    const std::int32_t* height;
    std::int32_t self_top;
    std::int32_t self_ground;
};

// Columns [V, V + 4) of the fit graph of a corner of side N as the fit test reads them, in both
// halves of a pair: an Orientation's column holds its sides; the terminals' columns hold the
// smallest value, on which no Orientation fits, and are marked in top (column k) and ground
// (column k + 1).
struct ColumnSlice {
    Pair lo;
    Pair hi;
    Pair top;
    Pair ground;
};

// The 4 lanes of slice in both halves of a pair.
Pair both_halves(Slice slice) {
    return __builtin_shufflevector(slice, slice, 0, 1, 2, 3, 0, 1, 2, 3);
}

// Reads lo and hi only below k: the slice that holds the terminals' columns is put together lane
// by lane, the others are loaded whole.
template <std::int32_t N, std::int32_t V>
ColumnSlice column_slice(const FitGraph& g) {
    constexpr std::int32_t k = N - 2;
    if constexpr (V + SLICE <= k) {
        return {both_halves(simd::load<Slice>(g.lo + V)), both_halves(simd::load<Slice>(g.hi + V)),
                Pair{}, Pair{}};
    } else {
        const auto side = [](const std::int32_t* sides) {
            return [&]<std::int32_t... I>(std::integer_sequence<std::int32_t, I...>) {
                return Slice{(V + I < k ? sides[V + I] : simd::LOWEST)...};
            }
            (std::make_integer_sequence<std::int32_t, SLICE>{});
        };
        const Pair column = both_halves(simd::splat<Slice>(V) + simd::iota<Slice>());
        return {both_halves(side(g.lo)), both_halves(side(g.hi)), column == k, column == k + 1};
    }
}

// first in the low half, second in the high half.
Pair halves(std::int32_t first, std::int32_t second) {
    return Pair{first, first, first, first, second, second, second, second};
}

// Rows R and R + 1 of the fit graph of a corner of side N, one per half, in the columns of slice
// (see closure_kernels.h); R + 1 = N stands for row R again.
template <std::int32_t N, std::int32_t R>
Pair graph_pair(const FitGraph& g, const ColumnSlice& slice) {
    constexpr std::int32_t k = N - 2;
    constexpr std::int32_t R2 = R + 1 < N ? R + 1 : R;
    const Pair no_edge = simd::splat<Pair>(NO_EDGE);
    // The rows of Orientations, from their sides and heights (terminals' rows here are replaced
    // below).
    const auto side = [](const std::int32_t* of, std::int32_t r) { return r < k ? of[r] : 0; };
    const Pair fits = (slice.lo > halves(side(g.lo, R), side(g.lo, R2))) &
                      (slice.hi > halves(side(g.hi, R), side(g.hi, R2)));
    Pair rows = (fits | slice.ground) ? halves(side(g.height, R), side(g.height, R2)) : no_edge;
    // The top terminal's row: 0 to every Orientation, its self-entry, NO_EDGE to the ground.
    const Pair top_row = slice.top ? simd::splat<Pair>(g.self_top) : slice.ground & no_edge;
    // The ground terminal's row: NO_EDGE everywhere but its self-entry.
    const Pair ground_row = slice.ground ? simd::splat<Pair>(g.self_ground) : no_edge;
    const auto row_of = [&](std::int32_t r) {
        return r < k ? rows : r == k ? top_row : ground_row;
    };
    return __builtin_shufflevector(row_of(R), row_of(R2), 0, 1, 2, 3, 12, 13, 14, 15);
}

template <std::int32_t N>
struct SmallCorner {
    static constexpr std::int32_t SLICES = slice_count(N);
    static constexpr std::int32_t PAIRS = (N + 1) / 2;
    Pair pair[PAIRS][SLICES];
};

// Entry LANE of each half of pair, in all four lanes of that half.
template <int LANE>
Pair broadcast_in_halves(Pair pair) {
    return __builtin_shufflevector(pair, pair, LANE, LANE, LANE, LANE, 4 + LANE, 4 + LANE, 4 + LANE,
                                   4 + LANE);
}

// The half HALF of pair (0: the low row, 1: the high row) in both halves.
template <int HALF>
Pair repeat_half(Pair pair) {
    constexpr int F = 4 * HALF;
    return __builtin_shufflevector(pair, pair, F, F + 1, F + 2, F + 3, F, F + 1, F + 2, F + 3);
}

template <std::int32_t N>
void build(SmallCorner<N>& c, const FitGraph& g) {
    simd::for_each_constant<0, SmallCorner<N>::SLICES>([&](auto i) {
        const ColumnSlice slice = column_slice<N, slice_offset(i.value, N)>(g);
        simd::for_each_constant<0, SmallCorner<N>::PAIRS>(
            [&](auto p) { c.pair[p.value][i.value] = graph_pair<N, 2 * p.value>(g, slice); });
    });
}

// One step of the plain order: every entry relaxed through node MID.
template <std::int32_t N, std::int32_t MID>
void relax_through(SmallCorner<N>& c) {
    constexpr std::int32_t MID_SLICE =
        MID / SLICE < SmallCorner<N>::SLICES - 1 ? MID / SLICE : SmallCorner<N>::SLICES - 1;
    constexpr int LANE = MID - slice_offset(MID_SLICE, N);
    // Row mid in both halves, before this step changes it.
    Pair from_mid[SmallCorner<N>::SLICES];
    for (std::int32_t i = 0; i < SmallCorner<N>::SLICES; ++i)
        from_mid[i] = repeat_half<MID % 2>(c.pair[MID / 2][i]);
    for (std::int32_t p = 0; p < SmallCorner<N>::PAIRS; ++p) {
        const Pair to_mid = broadcast_in_halves<LANE>(c.pair[p][MID_SLICE]);
        for (std::int32_t i = 0; i < SmallCorner<N>::SLICES; ++i) {
            c.pair[p][i] = simd::max(c.pair[p][i], simd::wrapping_add(to_mid, from_mid[i]));
        }
    }
}

template <std::int32_t N>
void close(SmallCorner<N>& c) {
    [&]<std::int32_t... MID>(std::integer_sequence<std::int32_t, MID...>) {
        (relax_through<N, MID>(c), ...);
    }
    (std::make_integer_sequence<std::int32_t, N>{});
}

template <std::int32_t N>
void store_corner(std::int32_t* m, const SmallCorner<N>& c) {
    for (std::int32_t p = 0; p < SmallCorner<N>::PAIRS; ++p) {
        std::int32_t* low = m + 2 * p * MAX_NODES;
        for (std::int32_t i = 0; i < SmallCorner<N>::SLICES; ++i) {
            const std::int32_t offset = slice_offset(i, N);
            // Each half straight from the pair's bytes, where its 4 lanes lie in order on a
            // processor of either byte order: one store each, with no shuffle before it.
            const char* both = reinterpret_cast<const char*>(&c.pair[p][i]);
            std::memcpy(low + offset, both, sizeof(Slice));
            if (2 * p + 1 < N) std::memcpy(low + MAX_NODES + offset, both + 16, sizeof(Slice));
        }
    }
}

template <std::int32_t BLOCKS>
void close_small_corner(std::int32_t* m, const std::int32_t* lo, const std::int32_t* hi,
                        const std::int32_t* height) {
    constexpr std::int32_t k = 3 * BLOCKS;
    constexpr std::int32_t N = k + 2;
    const FitGraph g = {lo, hi, height, m[k * MAX_NODES + k], m[(k + 1) * MAX_NODES + k + 1]};
    SmallCorner<N> c;
    build(c, g);
    close(c);
    store_corner(m, c);
}

}  // namespace

void close_small(std::int32_t* m, const std::int32_t* lo, const std::int32_t* hi,
                 const std::int32_t* height, std::int32_t k) {
    simd::with_constant<1, CLOSURE_SMALL_MAX_BLOCKS>(k / 3, [&](auto blocks) {
        close_small_corner<decltype(blocks)::value>(m, lo, hi, height);
    });
}

}  // namespace KERNEL_TARGET
