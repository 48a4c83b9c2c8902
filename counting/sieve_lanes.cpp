// The sieve: the least steps of many rings at once, from one walk up the ring sizes for each group
// of consecutive steps, the steps side by side in 16-bit lanes.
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
// and the groups go in increasing order of their steps. At the count of an open ring the lane of
// the least step whose J is 0 answers it: every smaller step of the group showed another J there,
// and every step of the groups before it too, or the ring would be closed.
//
// A turn, from k - 1 to k, for the lane of step m0 + i: J < k - 1 and c = (m0 + i) mod k, so
// x = J + c < 2 k - 1 and J(k) is min(x, x - k) as unsigned words. With b = m0 mod k, the scalar
// every lane shares, c is b + i less k when that is k or more, once i < k: min(b + i, b + i - k).
// Below the group's size each count has a row of residues instead, t mod k for t from 0 to
// k + GROUP_STEPS (sieve_residues.h), and the lanes read c from it at b. The base b of the next
// group follows from this one's without dividing: b + GROUP_STEPS less k for the large counts, the
// row's entry past the group for the small ones.
//
// Value ranges: a count is at most SIEVE_MAX_RING - 1 < 2^15, b + i below k + GROUP_STEPS and x
// below 2 k, all within an unsigned 16-bit word.
#include <algorithm>
#include <bit>
#include <cstdint>

#include "counting_kernels.h"
#include "sieve_residues.h"
#include "simd.h"

namespace KERNEL_TARGET {
namespace {

// The sieve's own vector width in the target list (64 bytes on AVX-512).
using V = simd::Vector<std::uint16_t, simd::VECTOR_BYTES / 2>;
constexpr int PER_VECTOR = simd::LANES_OF<V>;
// The vectors of a group: their J stay in registers for the whole walk, with room to spare for
// the scalars broadcast and the lanes' offsets.
constexpr int GROUP_VECTORS = 8;
constexpr int GROUP_STEPS = GROUP_VECTORS * PER_VECTOR;

constexpr std::int32_t MAX_COUNT = SIEVE_MAX_RING - 1;
static_assert(MAX_COUNT + GROUP_STEPS <= 65535 && 2 * MAX_COUNT <= 65535, "16-bit lanes");
static_assert(GROUP_STEPS <= SIEVE_RESIDUE_STEPS, "a row of residues for every small count");
// A small count's residues for the lanes of one vector, as bytes.
using Residues = simd::Vector<std::uint8_t, PER_VECTOR>;

// bases[k]: the first step of the group being walked, mod k.
std::uint16_t bases[MAX_COUNT + 1];

struct Lanes {
    V j[GROUP_VECTORS];
    V offsets[GROUP_VECTORS];  // i of each lane
};

// The turn to count k (2 <= k < GROUP_STEPS), and the base of k for the next group.
[[gnu::always_inline]] inline void small_turn(Lanes& lanes, std::int32_t k) {
    const std::uint8_t* row = SIEVE_RESIDUES + sieve_residue_row(k) + bases[k];
    const V count = simd::splat<V>(static_cast<std::uint16_t>(k));
#pragma GCC unroll 16
    for (int v = 0; v < GROUP_VECTORS; ++v) {
        const Residues c = simd::load<Residues>(row + v * PER_VECTOR);
        const V x = lanes.j[v] + __builtin_convertvector(c, V);
        lanes.j[v] = simd::min(x, x - count);
    }
    bases[k] = row[GROUP_STEPS];
}

// The turn to count k (k >= GROUP_STEPS), and the base of k for the next group.
[[gnu::always_inline]] inline void large_turn(Lanes& lanes, std::int32_t k) {
    const std::uint16_t b = bases[k];
    const std::uint16_t count16 = static_cast<std::uint16_t>(k);
    const V count = simd::splat<V>(count16);
    const V base = simd::splat<V>(b);
    const V base_less_count = simd::splat<V>(static_cast<std::uint16_t>(b - count16));
#pragma GCC unroll 16
    for (int v = 0; v < GROUP_VECTORS; ++v) {
        const V c = simd::min(base + lanes.offsets[v], base_less_count + lanes.offsets[v]);
        const V x = lanes.j[v] + c;
        lanes.j[v] = simd::min(x, x - count);
    }
    const std::int32_t next = b + GROUP_STEPS;
    bases[k] = static_cast<std::uint16_t>(next >= k ? next - k : next);
}

// The turns to the counts from k up to last.
[[gnu::always_inline]] inline void turns(Lanes& lanes, std::int32_t k, std::int32_t last) {
    for (; k <= last && k < GROUP_STEPS; ++k) small_turn(lanes, k);
    for (; k <= last; ++k) large_turn(lanes, k);
}

// The least lane whose J is 0, or GROUP_STEPS.
[[gnu::always_inline]] inline int least_zero(const Lanes& lanes) {
    for (int v = 0; v < GROUP_VECTORS; ++v) {
        if (!simd::any((V)(lanes.j[v] == 0))) continue;
        for (int i = 0; i < PER_VECTOR; ++i) {
            if (lanes.j[v][i] == 0) return v * PER_VECTOR + i;
        }
    }
    return GROUP_STEPS;
}

void close_ring(SieveRings& rings, std::int32_t k, std::int32_t step) {
    rings.found[k] = step;
    rings.open[k / 64] &= ~(std::uint64_t{1} << (k % 64));
    rings.sizes -= k + 1;
}

// Walks the group of the steps from m0 (the first `usable` of them within the range) up to the
// count rings.largest, closing every open ring whose least step is among them.
void walk(SieveRings& rings, std::int64_t m0, int usable) {
    Lanes lanes;
    for (int v = 0; v < GROUP_VECTORS; ++v) {
        lanes.j[v] = V{};
        lanes.offsets[v] = simd::iota<V>() + static_cast<std::uint16_t>(v * PER_VECTOR);
    }
    const std::int32_t top = rings.largest;
    // J(1) = 0 in every lane: the ring of 2 takes the first step.
    if ((rings.open[0] & 2) != 0) close_ring(rings, 1, static_cast<std::int32_t>(m0));
    std::int32_t k = 2;  // the next count to turn to
    for (std::int32_t word = 0; word <= top / 64; ++word) {
        std::uint64_t open = rings.open[word];
        if (word == 0) open &= ~std::uint64_t{3};
        while (open != 0) {
            const std::int32_t ring_count = word * 64 + std::countr_zero(open);
            open &= open - 1;
            turns(lanes, k, ring_count);
            k = ring_count + 1;
            const int lane = least_zero(lanes);
            if (lane < usable) close_ring(rings, ring_count, static_cast<std::int32_t>(m0 + lane));
        }
    }
}

}  // namespace

std::int64_t sieve_least_steps(SieveRings& rings, std::int32_t first_step, std::int32_t last_step) {
    const std::uint32_t first = static_cast<std::uint32_t>(first_step);
    for (std::int32_t k = 1; k <= rings.largest; ++k) {
        bases[k] = static_cast<std::uint16_t>(first % static_cast<std::uint32_t>(k));
    }
    for (std::int64_t m0 = first_step;; m0 += GROUP_STEPS) {
        if (rings.largest == 0 || !sieve_pays(rings.sizes, rings.largest + 1)) return m0;
        const std::int64_t left = last_step - m0 + 1;
        walk(rings, m0, static_cast<int>(std::min<std::int64_t>(left, GROUP_STEPS)));
        while (rings.largest > 0 &&
               (rings.open[rings.largest / 64] >> (rings.largest % 64) & 1) == 0) {
            --rings.largest;
        }
        if (left <= GROUP_STEPS) return std::int64_t{last_step} + 1;
    }
}

}  // namespace KERNEL_TARGET
