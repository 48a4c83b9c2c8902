// Many small cases of one Block count closed side by side, one case per vector lane: a corner of
// a few nodes has too little inside it to fill a vector, and a group of cases fills every lane.
// Each entry of the corner is one vector whose lane l belongs to case l, so what the cases share
// (the node count, the loop bounds) is the same in every lane and no lane waits for another. Each
// lane takes the relaxations of the plain mid/row/column order, several mids per pass over the
// rows (relax_pass). m[r][mid] is read once per row and row mid once per mid: on the corners this
// kernel is given (closure_kernels.h) every diagonal entry stays at or below 0, so the step through
// mid changes neither its row nor its column, and the values read are those the plain loop reads.
// The step through the top terminal is left out, since it changes no entry (close_lane_group says
// why). One source in generic vectors, built once per kernel target.
#include <cstring>

#include "block_lanes.h"
#include "closure_kernels.h"
#include "simd.h"

namespace KERNEL_TARGET {
namespace {

using Lanes = simd::Vector<std::int32_t>;
constexpr int LANES = simd::LANES_OF<Lanes>;

// The steps through mids[0] < mids[1] < ... < mids[K - 1] of the plain order, in one pass over the
// rows, on a corner where the steps through the mids between them (if any) change no entry. Row
// mids[j] is what the steps through mids[0] to mids[j - 1] leave it before the pass reaches it
// (its own step changes neither it nor its column mids[j]), and the entry m[r][mids[j]] that step
// mids[j] reads is what the steps before it in the pass leave it: so each row takes all K steps in
// turn, in the plain order, while it is loaded once. Row mids[j] itself, as the steps before its
// own left it, is kept for the pass, and takes only the steps after its own, since its own leaves
// it as it is.
template <std::int32_t K, std::int32_t N>
void relax_pass(Lanes (&m)[N][N], const std::int32_t (&mids)[K]) {
    Lanes from[K][N];
    // Steps mids[first] to mids[last - 1] on one row: src as they find it, dst as they leave it.
    const auto take_steps = [&](const Lanes* src, Lanes* dst, std::int32_t first,
                                std::int32_t last) {
        Lanes to[K];  // the row's entries m[r][mids[i]] as step mids[i] reads them
        for (std::int32_t i = first; i < last; ++i) {
            Lanes entry = src[mids[i]];
            for (std::int32_t l = first; l < i; ++l) {
                entry = simd::max(entry, simd::wrapping_add(to[l], from[l][mids[i]]));
            }
            to[i] = entry;
        }
        for (std::int32_t q = 0; q < N; ++q) {
            Lanes entry = src[q];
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
template <std::int32_t K, std::int32_t N>
void relax_steps(Lanes (&m)[N][N], std::int32_t first) {
    std::int32_t mids[K];
    for (std::int32_t j = 0; j < K; ++j) mids[j] = first + j < N - 2 ? first + j : N - 1;
    relax_pass<K>(m, mids);
}

template <std::int32_t BLOCKS>
void close_lane_group(const Block* const* blocks, std::int32_t lanes, std::int32_t* heights,
                      std::int32_t* diagonals, std::int32_t keep, std::int32_t* corner) {
    constexpr std::int32_t k = 3 * BLOCKS;
    constexpr std::int32_t N = k + 2;
    constexpr std::int32_t s = k;
    constexpr std::int32_t t = k + 1;
    Lanes x[BLOCKS];
    Lanes y[BLOCKS];
    Lanes z[BLOCKS];
    load_block_lanes(blocks, lanes, x, y, z);
    Lanes lo[k];
    Lanes hi[k];
    Lanes height[k];
    for (std::int32_t i = 0; i < BLOCKS; ++i) {
        // The three Orientations of a Block in the order the solver makes them.
        const Lanes p[3] = {x[i], x[i], y[i]};
        const Lanes q[3] = {y[i], z[i], z[i]};
        const Lanes h[3] = {z[i], y[i], x[i]};
        for (int o = 0; o < 3; ++o) {
            lo[3 * i + o] = simd::min(p[o], q[o]);
            hi[3 * i + o] = simd::max(p[o], q[o]);
            height[3 * i + o] = h[o];
        }
    }
    const Lanes no_edge = simd::splat<Lanes>(NO_EDGE);
    Lanes m[N][N];
    for (std::int32_t u = 0; u < k; ++u) {
        for (std::int32_t v = 0; v < k; ++v) {
            m[u][v] = ((lo[u] < lo[v]) & (hi[u] < hi[v])) ? height[u] : no_edge;
        }
        m[u][s] = no_edge;
        m[u][t] = height[u];
        m[s][u] = Lanes{};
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
    // solver carries to later cases.
    constexpr std::int32_t K = mids_per_pass(N);
    constexpr std::int32_t STEPS = N - 1;
    std::int32_t step = 0;
    for (; step + K <= STEPS; step += K) relax_steps<K>(m, step);
    if constexpr (K > 1) {
        simd::with_constant<1, K - 1>(STEPS - step, [&](auto rest) {
            if (step < STEPS) relax_steps<decltype(rest)::value>(m, step);
        });
    }
    alignas(64) std::int32_t lane_values[LANES];
    simd::store(lane_values, m[s][t]);
    for (std::int32_t l = 0; l < lanes; ++l) heights[l] = lane_values[l];
    for (std::int32_t p = 0; p < N; ++p) {
        simd::store(lane_values, m[p][p]);
        for (std::int32_t l = 0; l < lanes; ++l) diagonals[l * N + p] = lane_values[l];
    }
    if (keep >= 0 && keep < lanes) {
        for (std::int32_t r = 0; r < N; ++r) {
            for (std::int32_t q = 0; q < N; ++q) {
                simd::store(lane_values, m[r][q]);
                corner[r * N + q] = lane_values[keep];
            }
        }
    }
}

}  // namespace

void close_lanes(std::int32_t count, std::int32_t cases, const Block* const* blocks,
                 std::int32_t* heights, std::int32_t* diagonals, std::int32_t keep,
                 std::int32_t* corner) {
    simd::with_constant<1, CLOSURE_LANES_MAX_BLOCKS>(count, [&](auto constant) {
        constexpr std::int32_t BLOCKS = decltype(constant)::value;
        constexpr std::int32_t N = 3 * BLOCKS + 2;
        for (std::int32_t first = 0; first < cases; first += LANES) {
            const std::int32_t lanes = cases - first < LANES ? cases - first : LANES;
            close_lane_group<BLOCKS>(blocks + first, lanes, heights + first, diagonals + first * N,
                                     keep - first, corner);
        }
    });
}

}  // namespace KERNEL_TARGET
