// The sieve: the least steps of many rings at once, from one walk up the ring sizes for each group
// of consecutive steps, the steps side by side in the lanes of 16-bit words (rings up to
// NARROW_SIEVE_MAX_RING) or of 32-bit words (every ring).
//
// Why a walk gives the survivor test's answer. Element 1 goes first, so the k = N - 1 elements
// left form a ring whose count starts at element 2 (index 0), and every step-th of them goes
// until one is left. Let J(k) be the index of the last one left when a ring of k is counted so
// from index 0. For k = 1 it is 0. For k > 1 the first to go is at index (step - 1) mod k, and
// the k - 1 left are counted on in the same way from the index after it, step mod k: index j of
// that smaller ring is index (j + step) mod k of the larger, so J(k) = (J(k - 1) + step) mod k.
// Element 2 is the last one left exactly when it is never removed, that is when J(N - 1) = 0,
// which is what the survivor test answers. One walk from k = 1 upward for a step so answers the
// survivor test of that step for every ring it passes at once.
//
// Why the least step comes out. A group holds the consecutive steps m0, m0 + 1, ..., one per lane,
// and the groups go in increasing order of their steps. At the count of an open ring the least
// lane whose J is 0 answers it: every smaller step of the group showed another J there, and every
// step of the groups before it too, or the ring would be closed. A lane past the last step of the
// range walks on like the others but closes nothing.
//
// A turn, from k - 1 to k, for the lane of step m0 + i: J < k - 1 and c = (m0 + i) mod k, so
// x = J + c < 2 k - 1 and J(k) is min(x, x - k) as unsigned words. Every lane shares k and
// b = m0 mod k, and c follows from them:
// - below the group's size (k < STEPS), c is read from a row of residues, t mod k for t from 0 to
//   k + SIEVE_RESIDUE_STEPS - 1 (sieve_residues.h), at b + i; the row at b + STEPS is the b of the
//   next group, m0 + STEPS mod k, which the walk keeps for it instead of dividing anew;
// - from there on i < k, so c is b + i, less k when that is k or more: min(b + i, b + i - k);
// - and b needs no division per count: q = m0 div k stays the same over an interval of counts,
//   k up to m0 div q, found by one division, and b = m0 - q k falls by q from one count to the
//   next. As b falls and k rises, b + STEPS - 1 < k soon holds, and from then on to the end of
//   the interval c is b + i itself: the turn is c = b + i, x = J + c, J = min(x, x - k), four
//   operations a vector. Past m0 (q = 0) b stays m0.
// So the lanes compute J(k) exactly, every count from 1 to the largest open ring, and the check
// for zeros runs only at the counts of open rings.
//
// The 32-bit walk takes the counts up to NARROW_SIEVE_MAX_RING - 1 in 16-bit lanes, twice as many
// steps a vector: there every J fits 16 bits as it does in the 16-bit walk. Then each half of the
// group's lanes is widened into 32-bit lanes, with the same values in the same order, and walks on
// from the next count with its own first step (m0, or m0 + half the group): the same turns, so the
// same J. The lower half closes first; the upper half checks only the rings still open, whose every
// lower step has failed, so a ring closes with its least step in the group either way.
//
// Value ranges: a count is below 2^15 in 16-bit lanes (NARROW_SIEVE_MAX_RING - 1 = 32759) and below
// 2^31 in 32-bit lanes; b + i is below k + STEPS and x below 2 k, within the unsigned word.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#include "counting_kernels.h"
#include "sieve_residues.h"
#include "simd.h"

namespace KERNEL_TARGET {
namespace {

// The sieve's own vector width in the target list (64 bytes on AVX-512).
template <class Word, int VECTOR_COUNT>
struct Walk {
    using V = simd::Vector<Word, simd::VECTOR_BYTES / static_cast<int>(sizeof(Word))>;
    static constexpr int PER_VECTOR = simd::LANES_OF<V>;
    static constexpr int VECTORS = VECTOR_COUNT;
    static constexpr int STEPS = VECTORS * PER_VECTOR;
    // A small count's residues for the lanes of one vector, as bytes.
    using Residues = simd::Vector<std::uint8_t, PER_VECTOR>;
    // The rows of residues serve counts below SIEVE_RESIDUE_STEPS, their residues bytes.
    static_assert(STEPS <= SIEVE_RESIDUE_STEPS, "a row of residues for every small count");
    // The value ranges of a turn, for the largest count of the 16-bit walk: b + i below k + STEPS
    // and x below 2 k.
    static_assert(sizeof(Word) > 2 || (NARROW_SIEVE_MAX_RING - 1 + STEPS <= 65535 &&
                                       2 * (NARROW_SIEVE_MAX_RING - 1) <= 65535),
                  "the 16-bit walk's sums fit its words");

    V j[VECTORS];
};

// The vectors of a group. Each vector's J is a chain of three dependent operations a turn, so a
// few vectors keep the adders busy; the J stay in registers for the whole walk, with room beside
// them for the shared scalars and the temporaries of a turn.
#if defined(__AVX512F__)
constexpr int GROUP_VECTORS = 8;
#else
constexpr int GROUP_VECTORS = 12;
#endif

// i in lane i of the STEPS lanes, vector by vector.
template <class W>
struct Offsets {
    simd::Lane<typename W::V> at[W::STEPS];
};
template <class W>
constexpr Offsets<W> make_offsets() {
    Offsets<W> offsets{};
    for (int i = 0; i < W::STEPS; ++i) offsets.at[i] = static_cast<simd::Lane<typename W::V>>(i);
    return offsets;
}
template <class W>
alignas(64) constexpr Offsets<W> OFFSETS = make_offsets<W>();

template <class W>
[[gnu::always_inline]] inline typename W::V offsets_of(int v) {
    return simd::load<typename W::V>(OFFSETS<W>.at + v * W::PER_VECTOR);
}

// Where a walk stands: k is the next count to turn to; q and b those of the interval of counts up
// to end (end 0 before the first).
struct Scan {
    const std::uint16_t* bases;  // m0 mod k of the small counts
    std::uint32_t m0;
    std::uint32_t k;
    std::uint32_t q;
    std::uint32_t b;
    std::uint32_t end;
};

// The turn to count k < STEPS, with b = m0 mod k.
template <class W>
[[gnu::always_inline]] inline void small_turn(W& w, std::uint32_t k, std::uint32_t b) {
    using V = typename W::V;
    using Word = simd::Lane<V>;
    const std::uint8_t* row = SIEVE_RESIDUES + sieve_residue_row(static_cast<std::int32_t>(k)) + b;
    const V count = simd::splat<V>(static_cast<Word>(k));
#pragma GCC unroll 16
    for (int v = 0; v < W::VECTORS; ++v) {
        const auto c = simd::load<typename W::Residues>(row + v * W::PER_VECTOR);
        const V x = w.j[v] + __builtin_convertvector(c, V);
        w.j[v] = simd::min(x, x - count);
    }
}

// The turn to count k >= STEPS: with WRAP where some lane's b + i reaches k, else every lane's
// b + i is below k and the turn is the four operations.
template <bool WRAP, class W>
[[gnu::always_inline]] inline void large_turn(W& w, std::uint32_t k, std::uint32_t b) {
    using V = typename W::V;
    using Word = simd::Lane<V>;
    const V count = simd::splat<V>(static_cast<Word>(k));
    const V base = simd::splat<V>(static_cast<Word>(b));
    const V base_less_count = simd::splat<V>(static_cast<Word>(b - k));
#pragma GCC unroll 16
    for (int v = 0; v < W::VECTORS; ++v) {
        const V offsets = offsets_of<W>(v);
        V c = base + offsets;
        if constexpr (WRAP) c = simd::min(c, base_less_count + offsets);
        const V x = w.j[v] + c;
        w.j[v] = simd::min(x, x - count);
    }
}

// The turns to the counts from s.k up to target.
template <class W>
[[gnu::always_inline]] inline void turn_to(W& w, Scan& s, std::uint32_t target) {
    for (; s.k <= target && s.k < static_cast<std::uint32_t>(W::STEPS); ++s.k) {
        small_turn(w, s.k, s.bases[s.k]);
    }
    while (s.k <= target) {
        if (s.k > s.end) {
            // A new interval of counts with the quotient q.
            s.q = s.m0 / s.k;
            s.b = s.m0 - s.q * s.k;
            s.end = s.q == 0 ? UINT32_MAX : s.m0 / s.q;
        }
        const std::uint32_t stop = std::min(target, s.end);
        for (; s.k <= stop && s.b + (W::STEPS - 1) >= s.k; ++s.k, s.b -= s.q) {
            large_turn<true>(w, s.k, s.b);
        }
        for (; s.k <= stop; ++s.k, s.b -= s.q) large_turn<false>(w, s.k, s.b);
    }
}

// The least lane whose J is 0, or W::STEPS: the lanes folded by unsigned minimums first, so that
// a count where no lane shows 0 costs one pass.
template <class W>
[[gnu::always_inline]] inline int least_zero(const W& w) {
    using V = typename W::V;
    V low = w.j[0];
#pragma GCC unroll 16
    for (int v = 1; v < W::VECTORS; ++v) low = simd::min(low, w.j[v]);
    if (!simd::any((V)(low == 0))) return W::STEPS;
    for (int v = 0;; ++v) {
        if (!simd::any((V)(w.j[v] == 0))) continue;
        for (int i = 0;; ++i) {
            if (w.j[v][i] == 0) return v * W::PER_VECTOR + i;
        }
    }
}

void close_ring(SieveTable& table, std::int32_t j, std::int64_t step) {
    table.open_sizes -= table.sizes[j];
    --table.open_count;
    table.sizes[j] = static_cast<std::int32_t>(step);
    table.open[j / 64] &= ~(std::uint64_t{1} << (j % 64));
}

// Where a walk stands among the open rings of a table, in increasing order: the open rings of
// word not yet walked.
struct OpenRings {
    std::int32_t word;
    std::uint64_t bits;
};

OpenRings first_open(const SieveTable& table) {
    return {table.first_word, table.open[table.first_word]};
}

// Walks the lanes w of the steps from m0 up the counts of the open rings from at, as far as the
// rings of count last_count, closing every ring whose least step is among the first usable lanes.
template <class W>
[[gnu::always_inline]] inline void walk_up(W& w, Scan& s, SieveTable& table, OpenRings& at,
                                           std::uint32_t last_count, int usable) {
    for (;;) {
        while (at.bits == 0) {
            if (at.word >= table.last / 64) return;
            at.bits = table.open[++at.word];
        }
        const std::int32_t ring = at.word * 64 + std::countr_zero(at.bits);
        const std::uint32_t count = static_cast<std::uint32_t>(table.sizes[ring]) - 1;
        if (count > last_count) return;
        at.bits &= at.bits - 1;
        // J(1) = 0 in every lane: the ring of 2 takes the first step.
        int lane = 0;
        if (count > 1) {
            turn_to(w, s, count);
            lane = least_zero(w);
        }
        if (lane < usable) close_ring(table, ring, std::int64_t{s.m0} + lane);
    }
}

// The lanes of half HALF of v, widened.
template <int HALF, class Wide, class Narrow>
[[gnu::always_inline]] inline Wide widen(Narrow v) {
    constexpr int LANES = simd::LANES_OF<Wide>;
    const auto half = [&]<std::size_t... I>(std::index_sequence<I...>) {
        return __builtin_shufflevector(v, v, (HALF * LANES + static_cast<int>(I))...);
    }
    (std::make_index_sequence<LANES>{});
    return __builtin_convertvector(half, Wide);
}

// The 16-bit walk: the group of the steps from m0, the first `usable` of them within the range,
// up to the largest open ring. REQUIRES: every open ring at most NARROW_SIEVE_MAX_RING.
template <int VECTORS>
[[gnu::flatten]] void walk_narrow(SieveTable& table, std::uint32_t m0, int usable) {
    Walk<std::uint16_t, VECTORS> w;
    for (auto& j : w.j) j = typename decltype(w)::V{};
    Scan s = {table.bases, m0, 2, 0, 0, 0};
    OpenRings at = first_open(table);
    walk_up(w, s, table, at, UINT32_MAX, usable);
}

// The 32-bit walk of the group of the steps from m0, half as many again as a 16-bit group holds
// twice: the counts up to those of the 16-bit walk's largest ring in 16-bit lanes, twice as many
// a vector, and from there each half of the group in 32-bit lanes of its own, the lower steps
// first.
template <int VECTORS>
[[gnu::flatten]] void walk_wide(SieveTable& table, std::uint32_t m0, int usable) {
    using Narrow = Walk<std::uint16_t, VECTORS>;
    using Wide = Walk<std::uint32_t, VECTORS>;
    static_assert(Narrow::STEPS == 2 * Wide::STEPS && VECTORS % 2 == 0, "a group in two halves");
    constexpr std::uint32_t NARROW_COUNTS = NARROW_SIEVE_MAX_RING - 1;
    Narrow narrow;
    for (auto& j : narrow.j) j = typename Narrow::V{};
    Scan s = {table.bases, m0, 2, 0, 0, 0};
    OpenRings at = first_open(table);
    walk_up(narrow, s, table, at, NARROW_COUNTS, usable);
    turn_to(narrow, s, NARROW_COUNTS);
    simd::for_each_constant<0, 2>([&](auto half) {
        constexpr int HALF = decltype(half)::value;
        const int half_usable = usable - HALF * Wide::STEPS;
        if (half_usable <= 0) return;
        Wide wide;
        simd::for_each_constant<0, VECTORS>([&](auto vector) {
            constexpr int V = decltype(vector)::value;
            wide.j[V] = widen<V % 2, typename Wide::V>(narrow.j[HALF * VECTORS / 2 + V / 2]);
        });
        Scan from = {table.bases, m0 + HALF * Wide::STEPS, s.k, 0, 0, 0};
        // The rings the lower half closed are no longer open.
        OpenRings rest = {at.word, at.bits & table.open[at.word]};
        walk_up(wide, from, table, rest, UINT32_MAX, std::min(half_usable, Wide::STEPS));
    });
}

// Walks the group from first_step by walk, STEPS steps; returns the first step not tested. The
// bases of the small counts come from the group before, or from a division by each where the walk
// starts anew.
template <int STEPS>
std::int64_t sieve_group(void (*walk)(SieveTable&, std::uint32_t, int), SieveTable& table,
                         std::int32_t first_step, std::int32_t last_step) {
    const std::uint32_t m0 = static_cast<std::uint32_t>(first_step);
    if (table.bases_step != first_step) {
        for (std::uint32_t k = 2; k < STEPS; ++k)
            table.bases[k] = static_cast<std::uint16_t>(m0 % k);
    }
    const std::int64_t left = std::int64_t{last_step} - first_step + 1;
    const int usable = static_cast<int>(std::min<std::int64_t>(left, STEPS));
    walk(table, m0, usable);
    // The next group's bases: m0 + STEPS mod k, from the rows of residues.
    for (std::int32_t k = 2; k < STEPS; ++k) {
        table.bases[k] = SIEVE_RESIDUES[sieve_residue_row(k) + table.bases[k] + STEPS];
    }
    table.bases_step = std::int64_t{first_step} + STEPS;
    return std::int64_t{first_step} + usable;
}

}  // namespace

std::int64_t sieve_narrow(SieveTable& table, std::int32_t first_step, std::int32_t last_step) {
    return sieve_group<Walk<std::uint16_t, GROUP_VECTORS>::STEPS>(walk_narrow<GROUP_VECTORS>, table,
                                                                  first_step, last_step);
}

std::int64_t sieve_wide(SieveTable& table, std::int32_t first_step, std::int32_t last_step) {
    return sieve_group<Walk<std::uint16_t, GROUP_VECTORS>::STEPS>(walk_wide<GROUP_VECTORS>, table,
                                                                  first_step, last_step);
}

}  // namespace KERNEL_TARGET
