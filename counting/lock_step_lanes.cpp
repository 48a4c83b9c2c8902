// The lock-step lane search: a group of consecutive candidate skips s0, s0 + 1, ... runs the
// survivor test together, every lane at the same count k at the same time, so that k and what
// derives from it are scalars broadcast to all lanes.
//
// Why a lane gives the plain loop's answer. A turn goes from k to k' = k - 1 with
// r' = (r + s) mod k', r <= k' being the index that took over from the element removed.
// - Shared quotient: while the skips in use lie in [s_min, s_min + span] with span < k', every
//   s mod k' is s - A or s - A - k', where A = s_min - (s_min mod k'). The scalar s_min mod k'
//   follows from s_min mod k and s_min div k without dividing (s = q k + c = q k' + (c + q)),
//   and when s_min mod k' + span < k' no multiple of k' lies among the skips, so s - A is the
//   remainder itself. Either way x = r + (s mod k') < 2 k', and r' is min(x, x - k') as unsigned
//   words. A lane keeps s - s0, and A - s0 is the scalar: the difference is right modulo the word
//   and lies in [0, 2 k'), which the word holds.
// - Per-lane remainders: once the span reaches k', each lane keeps c = s mod k and q = s div k as
//   the other lane searches do (c + q < 2 k' while q <= k - 2, so one subtraction is enough); the
//   largest skip has the largest quotient, and the scalar check of its quotient before each turn
//   keeps every lane within that bound. Past it, the lanes left finish in the plain loop.
// - A lane keeps the least index it has had at a count of 2 or more; 0 there means that the plain
//   loop failed at that turn. No lane turns to a count of 1 (the plain loop stops there with
//   success whatever the index), so the lanes only reject candidates and every success comes from
//   the plain loop, tried in increasing order of the skips.
// - A failed lane runs on with indices of no meaning, in wrapping word arithmetic, but its least
//   index stays 0. Compaction squeezes failed lanes out, keeping the rest in order, so the first
//   and the last lane in use still bound every live skip.
// - Value ranges: every index and remainder is below k <= K = ring size - 1, and the sums below
//   2 k', which an unsigned word holds for the rings each lane width takes; the per-lane offsets
//   c - k lie in [-k, 0) and the quotients plus one below k, which a signed word holds.
// The least success in a group is the answer, since every smaller skip of the group failed and
// the groups go in increasing order.
#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "lane_searches.h"
#include "simd.h"

namespace KERNEL_TARGET {
namespace {

// The vectors of the lock-step lanes, as wide as the build's target list makes them (64 bytes with
// AVX-512), and the registers the target has to keep several vectors' lanes in: AVX-512 has 32,
// which the shared vector helpers do not count on, since the tower kernels do not gain from them.
constexpr int GROUP_VECTOR_BYTES = simd::VECTOR_BYTES;
#if defined(__AVX512F__)
constexpr int GROUP_REGISTERS = 32;
#else
constexpr int GROUP_REGISTERS = simd::VECTOR_REGISTERS;
#endif
// The most candidates of a group, and turns between two looks at the scalar state.
constexpr int GROUP_CAPACITY = 4096;
constexpr int TURN_BLOCK = 64;

template <class Word>
struct Group {
    using V = simd::Vector<Word, GROUP_VECTOR_BYTES / static_cast<int>(sizeof(Word))>;
    using S = simd::Vector<std::make_signed_t<Word>, simd::LANES_OF<V>>;
    static constexpr int PER_VECTOR = simd::LANES_OF<V>;
    // Vectors whose turns interleave: 3 registers of state each and 1 or 2 temporaries, and
    // enough chains of dependent instructions to hide each other's latency.
    static constexpr int CHUNK = GROUP_REGISTERS / 4;
    static constexpr int CHUNK_LANES = CHUNK * PER_VECTOR;
    static constexpr int CAPACITY = GROUP_CAPACITY;
    static_assert(CAPACITY % CHUNK_LANES == 0, "whole chunks");

    alignas(64) Word skip[CAPACITY];      // s - s0, or in the per-lane phase c - k
    alignas(64) Word next[CAPACITY];      // r
    alignas(64) Word lowest[CAPACITY];    // the least r since the lane started
    alignas(64) Word quotient[CAPACITY];  // q + 1 in the per-lane phase
    std::uint32_t skips[CAPACITY];        // s, kept for the per-lane phase and the plain loop
    Word bases[TURN_BLOCK];               // A - s0 of each turn of a block
    Word counts[TURN_BLOCK];              // k' of each turn of a block
    int live;                             // lanes holding a candidate not yet failed
};

// Fills the rest of the last chunk in use with failed lanes.
template <class G>
void pad_chunk(G& g) {
    for (int i = g.live; i % G::CHUNK_LANES != 0; ++i) g.lowest[i] = g.next[i] = 0;
}

// Squeezes the lanes whose test failed out of the lanes in use, keeping their order.
template <class G, bool PER_LANE>
void compact(G& g) {
    int kept = 0;
    for (int i = 0; i < g.live; ++i) {
        g.skip[kept] = g.skip[i];
        g.next[kept] = g.next[i];
        g.lowest[kept] = g.lowest[i];
        g.skips[kept] = g.skips[i];
        if constexpr (PER_LANE) g.quotient[kept] = g.quotient[i];
        kept += g.lowest[i] != 0;
    }
    g.live = kept;
    pad_chunk(g);
}

// Squeezes the failed lanes out where that saves a chunk of vectors; returns false when no lane
// is left.
template <class G, bool PER_LANE>
bool compact_if_it_pays(G& g) {
    int left = 0;
    for (int i = 0; i < g.live; ++i) left += g.lowest[i] != 0;
    if (left == 0) return false;
    const int chunks = (g.live + G::CHUNK_LANES - 1) / G::CHUNK_LANES;
    if ((left + G::CHUNK_LANES - 1) / G::CHUNK_LANES < chunks) compact<G, PER_LANE>(g);
    return true;
}

// turns turns of the shared-quotient phase in every live chunk; BOUNDARY when a multiple of a
// turn's k' may lie among the skips.
template <bool BOUNDARY, class G>
void shared_turns(G& g, int turns) {
    using V = typename G::V;
    for (int first = 0; first < g.live; first += G::CHUNK_LANES) {
        V skip[G::CHUNK], next[G::CHUNK], lowest[G::CHUNK];
        for (int v = 0; v < G::CHUNK; ++v) {
            skip[v] = simd::load<V>(&g.skip[first + v * G::PER_VECTOR]);
            next[v] = simd::load<V>(&g.next[first + v * G::PER_VECTOR]);
            lowest[v] = simd::load<V>(&g.lowest[first + v * G::PER_VECTOR]);
        }
        for (int t = 0; t < turns; ++t) {
            const V base = simd::splat<V>(g.bases[t]);
            const V k = simd::splat<V>(g.counts[t]);
#pragma GCC unroll 8
            for (int v = 0; v < G::CHUNK; ++v) {
                V c = skip[v] - base;  // s - A
                if constexpr (BOUNDARY) c = simd::min(c, c - k);
                const V x = next[v] + c;
                next[v] = simd::min(x, x - k);
                lowest[v] = simd::min(lowest[v], next[v]);
            }
        }
        for (int v = 0; v < G::CHUNK; ++v) {
            simd::store(&g.next[first + v * G::PER_VECTOR], next[v]);
            simd::store(&g.lowest[first + v * G::PER_VECTOR], lowest[v]);
        }
    }
}

// turns turns of the per-lane phase in every live chunk, the counts k' in g.counts.
template <class G>
void per_lane_turns(G& g, int turns) {
    using V = typename G::V;
    using S = typename G::S;
    for (int first = 0; first < g.live; first += G::CHUNK_LANES) {
        V offset[G::CHUNK], quotient[G::CHUNK], next[G::CHUNK], lowest[G::CHUNK];
        for (int v = 0; v < G::CHUNK; ++v) {
            offset[v] = simd::load<V>(&g.skip[first + v * G::PER_VECTOR]);
            quotient[v] = simd::load<V>(&g.quotient[first + v * G::PER_VECTOR]);
            next[v] = simd::load<V>(&g.next[first + v * G::PER_VECTOR]);
            lowest[v] = simd::load<V>(&g.lowest[first + v * G::PER_VECTOR]);
        }
        for (int t = 0; t < turns; ++t) {
            const V k = simd::splat<V>(g.counts[t]);
#pragma GCC unroll 8
            for (int v = 0; v < G::CHUNK; ++v) {
                const V raw = offset[v] + quotient[v];  // c + q - k'
                const V wraps = (V)((S)raw >= 0);
                offset[v] = raw - (wraps & k);
                quotient[v] -= wraps;
                const V x = next[v] + offset[v];  // r + c' - k'
                next[v] = simd::min(x, x + k);
                lowest[v] = simd::min(lowest[v], next[v]);
            }
        }
        for (int v = 0; v < G::CHUNK; ++v) {
            simd::store(&g.skip[first + v * G::PER_VECTOR], offset[v]);
            simd::store(&g.quotient[first + v * G::PER_VECTOR], quotient[v]);
            simd::store(&g.next[first + v * G::PER_VECTOR], next[v]);
            simd::store(&g.lowest[first + v * G::PER_VECTOR], lowest[v]);
        }
    }
}

// A count falls by about an eighth between two compactions: a lane fails at about one turn in k,
// so that much of the lanes has failed by then. At least one turn runs before the next.
std::uint32_t compaction_count(std::uint32_t k) {
    return k - k / 8 - 1;
}

// The remainder and quotient of a skip by the count, followed from count k to k - 1 without
// dividing while the quotient is below the count; a quotient that large (a small ring left of a
// large skip) is divided anew.
struct Division {
    std::uint32_t skip;
    std::uint32_t remainder;
    std::uint32_t quotient;
};

Division divide(std::uint32_t skip, std::uint32_t k) {
    return {skip, skip % k, skip / k};
}

void count_down(Division& d, std::uint32_t k_next) {
    const std::uint32_t sum = d.remainder + d.quotient;  // s = q k + c = q k' + (c + q)
    if (sum < k_next) {
        d.remainder = sum;
    } else if (sum - k_next < k_next) {
        d.remainder = sum - k_next;
        ++d.quotient;
    } else {
        d = divide(d.skip, k_next);
    }
}

// The least skip of the n candidates from s0 that leaves element 2 last in a ring of count + 1,
// or NO_SKIP. REQUIRES: n <= count, n <= G::CAPACITY.
template <class G>
std::uint32_t search_group(G& g, std::uint32_t count, std::uint32_t s0, int n) {
    using Word = simd::Lane<typename G::V>;
    // The first removal: candidate i starts at index (s0 + i) mod count. A candidate whose first
    // removal takes element 2 has failed already; the lanes in use may start and end with one,
    // which widens the span the shared quotient is taken over but leaves it right.
    std::uint32_t r = s0 % count;
    g.live = n;
    for (int i = 0; i < n; ++i) {
        g.skip[i] = static_cast<Word>(i);
        g.skips[i] = s0 + static_cast<std::uint32_t>(i);
        g.next[i] = g.lowest[i] = static_cast<Word>(r);
        if (++r == count) r = 0;
    }
    pad_chunk(g);
    std::uint32_t k = count;
    // The shared-quotient phase, while the skips in use span less than k' and k' >= 2.
    for (;;) {
        // The skips of the first and the last live lane bound the span, failed lanes outside them
        // not squeezed out yet.
        int first = 0;
        while (first < g.live && g.lowest[first] == 0) ++first;
        if (first == g.live) return NO_SKIP;
        int last = g.live - 1;
        while (g.lowest[last] == 0) --last;
        const std::uint32_t s_min = g.skips[first];
        const std::uint32_t span = g.skips[last] - s_min;
        if (span + 2 > k || k < 3) break;
        Division d = divide(s_min, k);
        const std::uint32_t compact_at = compaction_count(k);
        while (k > compact_at && span + 2 <= k && k >= 3) {
            int turns = 0;
            bool boundary = false;
            for (; turns < TURN_BLOCK && span + 2 <= k && k >= 3; ++turns) {
                --k;
                count_down(d, k);
                g.bases[turns] = static_cast<Word>(s_min - d.remainder - s0);
                g.counts[turns] = static_cast<Word>(k);
                boundary |= d.remainder + span >= k;
            }
            if (boundary) {
                shared_turns<true>(g, turns);
            } else {
                shared_turns<false>(g, turns);
            }
        }
        if (!compact_if_it_pays<G, false>(g)) return NO_SKIP;
    }
    compact<G, false>(g);
    if (g.live == 0) return NO_SKIP;
    // The per-lane phase, while the largest quotient stays at most k - 2 and k' >= 2. Each lane's
    // remainder and quotient follow from the previous lane's, the skips rising by less than a few
    // counts from lane to lane.
    Division lane = divide(g.skips[0], k);
    for (int i = 0; i < g.live; ++i) {
        lane.remainder += g.skips[i] - lane.skip;
        lane.skip = g.skips[i];
        while (lane.remainder >= k) {
            lane.remainder -= k;
            ++lane.quotient;
        }
        g.skip[i] = static_cast<Word>(lane.remainder - k);
        g.quotient[i] = static_cast<Word>(lane.quotient + 1);
    }
    for (int i = g.live; i % G::CHUNK_LANES != 0; ++i) g.skip[i] = g.quotient[i] = 0;
    for (;;) {
        int last = g.live - 1;
        while (last > 0 && g.lowest[last] == 0) --last;
        const std::uint32_t s_max = g.skips[last];
        Division d = divide(s_max, k);
        if (d.quotient + 2 > k || k < 3) break;
        const std::uint32_t compact_at = compaction_count(k);
        while (k > compact_at && d.quotient + 2 <= k && k >= 3) {
            int turns = 0;
            for (; turns < TURN_BLOCK && d.quotient + 2 <= k && k >= 3; ++turns) {
                --k;
                count_down(d, k);
                g.counts[turns] = static_cast<Word>(k);
            }
            per_lane_turns(g, turns);
        }
        if (!compact_if_it_pays<G, true>(g)) return NO_SKIP;
    }
    for (int i = 0; i < g.live; ++i) {
        if (g.lowest[i] != 0 && survives_from(k, g.next[i], g.skips[i])) return g.skips[i];
    }
    return NO_SKIP;
}

// The least step from first_step to last_step for ring_size, or NO_STEP, group by group.
// REQUIRES: LOCK_STEP_MIN_RING <= ring_size <= the lane width's largest ring,
// 2 <= first_step <= last_step.
template <class Word>
std::int32_t search_lock_step(std::int32_t ring_size, std::int32_t first_step,
                              std::int32_t last_step) {
    static Group<Word> group;
    const std::uint32_t count = static_cast<std::uint32_t>(ring_size) - 1;
    const std::uint32_t last = static_cast<std::uint32_t>(last_step) - 1;
    const std::uint32_t size = std::min<std::uint32_t>(count / 2, Group<Word>::CAPACITY);
    for (std::uint32_t s0 = static_cast<std::uint32_t>(first_step) - 1;; s0 += size) {
        const std::uint32_t n = last - s0 < size ? last - s0 + 1 : size;
        const std::uint32_t best = search_group(group, count, s0, static_cast<int>(n));
        if (best != NO_SKIP) return static_cast<std::int32_t>(best + 1);
        if (last - s0 < size) return NO_STEP;
    }
}

}  // namespace

[[gnu::flatten]] std::int32_t lock_step_search_narrow(std::int32_t ring_size,
                                                      std::int32_t first_step,
                                                      std::int32_t last_step) {
    return search_lock_step<std::uint16_t>(ring_size, first_step, last_step);
}

[[gnu::flatten]] std::int32_t lock_step_search_wide(std::int32_t ring_size, std::int32_t first_step,
                                                    std::int32_t last_step) {
    return search_lock_step<std::uint32_t>(ring_size, first_step, last_step);
}

}  // namespace KERNEL_TARGET
