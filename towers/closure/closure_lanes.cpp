// Many small cases of one Block count closed side by side, one case per vector lane: a corner of
// a few nodes has too little inside it to fill a vector, and a group of cases fills every lane.
// Each entry of the corner is one vector whose lane l belongs to case l, so what the cases share
// (the node count, the loop bounds) is the same in every lane and no lane waits for another. Each
// lane takes the relaxations of the plain mid/row/column order, several mids per pass over the
// rows (relax_pass). m[r][mid] is read once per row and row mid once per mid: on the corners this
// kernel is given (closure_kernels.h) every diagonal entry stays at or below 0, so the step through
// mid changes neither its row nor its column, and the values read are those the plain loop reads.
// The step through the top terminal is left out, since it changes no entry (close_lane_group says
// why). Tall cases take the same steps in 64-bit lanes, a missing edge weighing NO_PATH
// (closure_tall.h), and their entries are held to 32 bits as close_tall holds them. One source in
// generic vectors, built once per kernel target.
#include <cstring>

#include "block_lanes.h"
#include "closure_kernels.h"
#include "closure_tall.h"
#include "simd.h"

namespace KERNEL_TARGET {
namespace {

// The lanes of the cases below 10^9, whose entries are the plain loop's 32-bit ones, and of the
// tall cases, whose entries are 64-bit weights.
using Lanes = simd::Vector<std::int32_t>;
using TallLanes = simd::Vector<std::int64_t>;

// What the lanes of each width stand a missing edge for, and how an entry is written out: the
// 32-bit one as it is, the 64-bit one held as close_tall holds the matrix.
template <class L>
struct LaneWeights;

template <>
struct LaneWeights<Lanes> {
    static constexpr std::int32_t MISSING = NO_EDGE;
    static std::int32_t entry(std::int32_t value) { return value; }
};

template <>
struct LaneWeights<TallLanes> {
    static constexpr std::int64_t MISSING = NO_PATH;
    static std::int32_t entry(std::int64_t value) {
        return value < 0           ? NO_EDGE
               : value > INT32_MAX ? INT32_MAX
                                   : static_cast<std::int32_t>(value);
    }
};

// The steps through mids[0] < mids[1] < ... < mids[K - 1] of the plain order, in one pass over the
// rows, on a corner where the steps through the mids between them (if any) change no entry. Row
// mids[j] is what the steps through mids[0] to mids[j - 1] leave it before the pass reaches it
// (its own step changes neither it nor its column mids[j]), and the entry m[r][mids[j]] that step
// mids[j] reads is what the steps before it in the pass leave it: so each row takes all K steps in
// turn, in the plain order, while it is loaded once. Row mids[j] itself, as the steps before its
// own left it, is kept for the pass, and takes only the steps after its own, since its own leaves
// it as it is.
template <std::int32_t K, std::int32_t N, class L>
void relax_pass(L (&m)[N][N], const std::int32_t (&mids)[K]) {
    L from[K][N];
    // Steps mids[first] to mids[last - 1] on one row: src as they find it, dst as they leave it.
    const auto take_steps = [&](const L* src, L* dst, std::int32_t first, std::int32_t last) {
        L to[K];  // the row's entries m[r][mids[i]] as step mids[i] reads them
        for (std::int32_t i = first; i < last; ++i) {
            L entry = src[mids[i]];
            for (std::int32_t l = first; l < i; ++l) {
                entry = simd::max(entry, simd::wrapping_add(to[l], from[l][mids[i]]));
            }
            to[i] = entry;
        }
        for (std::int32_t q = 0; q < N; ++q) {
            L entry = src[q];
            for (std::int32_t i = first; i < last; ++i) {
                entry = simd::max(entry, simd::wrapping_add(to[i], from[i][q]));
            }
            dst[q] = entry;
        }
    };
    simd::for_each_constant<0, K>(
        [&](auto j) { take_steps(m[mids[j.value]], from[j.value], 0, j.value); });
    std::int32_t own = 0;  // the pass's own rows before r: below
    for (std::int32_t r = 0; r < N; ++r) {
        if (own < K && r == mids[own]) {
            ++own;
        } else {
            take_steps(m[r], m[r], 0, K);
        }
    }
    simd::for_each_constant<0, K>(
        [&](auto j) { take_steps(from[j.value], m[mids[j.value]], j.value + 1, K); });
}

// The steps of the plain order that one pass over the rows takes, for a corner of side N: more
// steps per pass load and store each entry fewer times, but cost more to prepare (the rows of the
// pass's mids); small corners gain less from the first than they pay for the second.
constexpr std::int32_t mids_per_pass(std::int32_t n) {
    return n <= 14 ? 2 : 4;
}

// Steps first to first + K - 1 of those close_lane_group takes on a fit graph's corner of side N:
// step i goes through mid i for the N - 2 Orientations, and the last one through t = N - 1.
template <std::int32_t K, std::int32_t N, class L>
void relax_steps(L (&m)[N][N], std::int32_t first) {
    std::int32_t mids[K];
    for (std::int32_t j = 0; j < K; ++j) mids[j] = first + j < N - 2 ? first + j : N - 1;
    relax_pass<K>(m, mids);
}

template <std::int32_t BLOCKS, class L, class Height>
void close_lane_group(const Block* const* blocks, std::int32_t lanes, Height* heights,
                      std::int32_t* diagonals, std::int32_t keep, std::int32_t* corner) {
    constexpr std::int32_t k = 3 * BLOCKS;
    constexpr std::int32_t N = k + 2;
    constexpr std::int32_t s = k;
    constexpr std::int32_t t = k + 1;
    constexpr int LANES = simd::LANES_OF<L>;
    L x[BLOCKS];
    L y[BLOCKS];
    L z[BLOCKS];
    load_block_lanes(blocks, lanes, x, y, z);
    L lo[k];
    L hi[k];
    L height[k];
    for (std::int32_t i = 0; i < BLOCKS; ++i) {
        // The three Orientations of a Block in the order the solver makes them.
        const L p[3] = {x[i], x[i], y[i]};
        const L q[3] = {y[i], z[i], z[i]};
        const L h[3] = {z[i], y[i], x[i]};
        for (int o = 0; o < 3; ++o) {
            lo[3 * i + o] = simd::min(p[o], q[o]);
            hi[3 * i + o] = simd::max(p[o], q[o]);
            height[3 * i + o] = h[o];
        }
    }
    const L no_edge = simd::splat<L>(LaneWeights<L>::MISSING);
    L m[N][N];
    for (std::int32_t u = 0; u < k; ++u) {
        for (std::int32_t v = 0; v < k; ++v) {
            m[u][v] = ((lo[u] < lo[v]) & (hi[u] < hi[v])) ? height[u] : no_edge;
        }
        m[u][s] = no_edge;
        m[u][t] = height[u];
        m[s][u] = L{};
        m[t][u] = no_edge;
    }
    m[s][s] = no_edge;
    m[s][t] = no_edge;
    m[t][s] = no_edge;
    m[t][t] = no_edge;
    // The steps of the plain order but the one through s, which changes no entry. On the corners
    // this kernel is given no sum wraps, so after the steps through mids 0 to j each entry (r, q)
    // is the greatest weight of a walk from r to q whose inner nodes all lie in 0..j (the closure's
    // invariant, as the graph has no positive cycle). A walk with s as an inner node takes an
    // edge w -> s and then s -> x, w and x other nodes than s once the loops s -> s (NO_EDGE) are
    // dropped. Nothing rests on the top terminal, so (w, s) = NO_EDGE for w an Orientation or t;
    // (s, x) is 0 or NO_EDGE, never above 0; and every entry of the fit graph is at least NO_EDGE
    // (the heights are positive, the self-entries NO_EDGE here). So (w, s) + (s, x) <= (w, x): the
    // walk without the detour through s weighs as much or more, the best walk through s is never
    // better than the best one without, and the step through s stores in each entry the value it
    // holds. The step through t changes entries, and is taken: t rests on nothing, but (u, t) is
    // height[u], so (u, t) + (t, x) = height[u] + NO_EDGE can pass an entry whose walks all take a
    // NO_EDGE edge. With one Block 1 2 3 it raises the diagonal entry of the Orientation with base
    // 1 x 3 from NO_EDGE to NO_EDGE + 2, and (s, s) from NO_EDGE + 3 to NO_EDGE + 4, which the
    // solver carries to later cases. In 64-bit lanes NO_PATH takes NO_EDGE's place in all of it,
    // and no sum wraps either (closure_tall.h bounds them).
    constexpr std::int32_t K = mids_per_pass(N);
    constexpr std::int32_t STEPS = N - 1;
    std::int32_t step = 0;
    for (; step + K <= STEPS; step += K) relax_steps<K>(m, step);
    if constexpr (K > 1) {
        simd::with_constant<1, K - 1>(STEPS - step, [&](auto rest) {
            if (step < STEPS) relax_steps<decltype(rest)::value>(m, step);
        });
    }
    using Weight = simd::Lane<L>;
    alignas(64) Weight lane_values[LANES];
    simd::store(lane_values, m[s][t]);
    for (std::int32_t l = 0; l < lanes; ++l) heights[l] = lane_values[l];
    for (std::int32_t p = 0; p < N; ++p) {
        simd::store(lane_values, m[p][p]);
        for (std::int32_t l = 0; l < lanes; ++l) {
            diagonals[l * N + p] = LaneWeights<L>::entry(lane_values[l]);
        }
    }
    if (keep >= 0 && keep < lanes) {
        for (std::int32_t r = 0; r < N; ++r) {
            for (std::int32_t q = 0; q < N; ++q) {
                simd::store(lane_values, m[r][q]);
                corner[r * N + q] = LaneWeights<L>::entry(lane_values[keep]);
            }
        }
    }
}

// close_lanes and close_tall_lanes, in lanes L.
template <class L, class Height>
void close_lane_groups(std::int32_t count, std::int32_t cases, const Block* const* blocks,
                       Height* heights, std::int32_t* diagonals, std::int32_t keep,
                       std::int32_t* corner) {
    constexpr int LANES = simd::LANES_OF<L>;
    simd::with_constant<1, CLOSURE_LANES_MAX_BLOCKS>(count, [&](auto constant) {
        constexpr std::int32_t BLOCKS = decltype(constant)::value;
        constexpr std::int32_t N = 3 * BLOCKS + 2;
        for (std::int32_t first = 0; first < cases; first += LANES) {
            const std::int32_t lanes = cases - first < LANES ? cases - first : LANES;
            close_lane_group<BLOCKS, L>(blocks + first, lanes, heights + first,
                                        diagonals + first * N, keep - first, corner);
        }
    });
}

}  // namespace

void close_lanes(std::int32_t count, std::int32_t cases, const Block* const* blocks,
                 std::int32_t* heights, std::int32_t* diagonals, std::int32_t keep,
                 std::int32_t* corner) {
    close_lane_groups<Lanes>(count, cases, blocks, heights, diagonals, keep, corner);
}

void close_tall_lanes(std::int32_t count, std::int32_t cases, const Block* const* blocks,
                      std::int64_t* heights, std::int32_t* diagonals, std::int32_t keep,
                      std::int32_t* corner) {
    close_lane_groups<TallLanes>(count, cases, blocks, heights, diagonals, keep, corner);
}

}  // namespace KERNEL_TARGET
