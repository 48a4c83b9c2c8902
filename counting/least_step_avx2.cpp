// The lanes of least_step_lanes.h in AVX2 registers: 2 vectors of 16-bit or of 32-bit lanes,
// each lane one candidate step. A vector turn does for every lane of the vector exactly the lane
// turn described there (and so the plain loop's turn), with wrapping vector arithmetic in place
// of the lane's unsigned arithmetic. Only the functions marked for AVX2 use its instructions;
// least_step_avx2_narrow and least_step_avx2_wide take the whole search inline (flatten), so the
// lanes stay in registers.
#include "least_step_avx2.h"

#include <immintrin.h>

#include <array>
#include <limits>

#include "least_step_lanes.h"

namespace {

// Word-size dispatch for the few vector operations a turn needs, on 16-bit or 32-bit lanes.
template <class Lane>
[[gnu::target("avx2")]] inline __m256i add(__m256i a, __m256i b) {
    if constexpr (sizeof(Lane) == 2)
        return _mm256_add_epi16(a, b);
    else
        return _mm256_add_epi32(a, b);
}
template <class Lane>
[[gnu::target("avx2")]] inline __m256i sub(__m256i a, __m256i b) {
    if constexpr (sizeof(Lane) == 2)
        return _mm256_sub_epi16(a, b);
    else
        return _mm256_sub_epi32(a, b);
}
template <class Lane>
[[gnu::target("avx2")]] inline __m256i greater(__m256i a, __m256i b) {
    if constexpr (sizeof(Lane) == 2)
        return _mm256_cmpgt_epi16(a, b);
    else
        return _mm256_cmpgt_epi32(a, b);
}
template <class Lane>
[[gnu::target("avx2")]] inline __m256i equal(__m256i a, __m256i b) {
    if constexpr (sizeof(Lane) == 2)
        return _mm256_cmpeq_epi16(a, b);
    else
        return _mm256_cmpeq_epi32(a, b);
}
template <class Lane>
[[gnu::target("avx2")]] inline __m256i min_unsigned(__m256i a, __m256i b) {
    if constexpr (sizeof(Lane) == 2)
        return _mm256_min_epu16(a, b);
    else
        return _mm256_min_epu32(a, b);
}
template <class Lane>
[[gnu::target("avx2")]] inline __m256i broadcast(std::int32_t value) {
    if constexpr (sizeof(Lane) == 2)
        return _mm256_set1_epi16(static_cast<std::int16_t>(value));
    else
        return _mm256_set1_epi32(value);
}

template <class Lane>
struct Avx2Lanes {
    // Two vectors give each turn's chain of dependent instructions enough company to keep the
    // vector units busy; a third would not fit the 16 registers.
    static constexpr int VECTORS = 2;
    static constexpr int PER_VECTOR = 32 / sizeof(Lane);
    static constexpr int COUNT = VECTORS * PER_VECTOR;
    static constexpr int MASK_BITS = sizeof(Lane);  // a byte mask has one bit per byte
    static constexpr std::int32_t MAX_RING = lane_max_ring(std::numeric_limits<Lane>::max());
    __m256i count[VECTORS];     // k
    __m256i offset[VECTORS];    // c - k
    __m256i quotient[VECTORS];  // q + 1
    __m256i next[VECTORS];      // r
    __m256i lowest[VECTORS];    // the least r since the lane started
    __m256i ended[VECTORS];     // all ones in the lanes that ended in the last run of blocks
    __m256i full_count;         // K in every lane
    __m256i minus_one;          // -1 in every lane
};

// A window of words, -1 at position COUNT and 0 elsewhere. The vector read from position
// COUNT + PER_VECTOR v - i is all ones exactly where vector v holds lane i (lanes counted across
// the vectors), and zero everywhere for the other vector.
template <class Lane>
constexpr std::array<Lane, 2 * Avx2Lanes<Lane>::COUNT> lane_window() {
    std::array<Lane, 2 * Avx2Lanes<Lane>::COUNT> window{};
    window[Avx2Lanes<Lane>::COUNT] = -1;
    return window;
}
template <class Lane>
alignas(32) constexpr std::array<Lane, 2 * Avx2Lanes<Lane>::COUNT> LANE_WINDOW =
    lane_window<Lane>();

// A byte mask of both vectors: bits MASK_BITS * i to MASK_BITS * i + MASK_BITS - 1 are lane i's.
[[gnu::target("avx2")]] inline std::uint64_t byte_mask(const __m256i (&vectors)[2]) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(vectors[0])) |
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(vectors[1])))
               << 32;
}

// The first bit of every lane in a byte mask.
template <class Lane>
constexpr std::uint64_t LANE_BITS = sizeof(Lane) == 2 ? 0x5555555555555555u : 0x1111111111111111u;

template <class Lane>
[[gnu::target("avx2")]] inline void attach_lanes(Avx2Lanes<Lane>& lanes, std::uint32_t count) {
    lanes.full_count = broadcast<Lane>(static_cast<std::int32_t>(count));
    lanes.minus_one = broadcast<Lane>(-1);
    // Hides the constant from the compiler, which would otherwise turn the one-instruction
    // compare "greater than -1" into two instructions.
    __asm__("" : "+x"(lanes.minus_one));
    for (int v = 0; v < Avx2Lanes<Lane>::VECTORS; ++v) {
        lanes.count[v] = lanes.full_count;
        lanes.offset[v] = lanes.quotient[v] = lanes.next[v] = lanes.lowest[v] = lanes.ended[v] =
            _mm256_setzero_si256();
    }
}

template <class Lane>
[[gnu::target("avx2")]] inline void start_lane(Avx2Lanes<Lane>& lanes, int lane,
                                               const LaneStart& start) {
    using L = Avx2Lanes<Lane>;
    const __m256i offset = broadcast<Lane>(start.offset);
    const __m256i quotient = broadcast<Lane>(start.quotient_plus_one);
    const __m256i next = broadcast<Lane>(start.next);
    for (int v = 0; v < L::VECTORS; ++v) {
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(
            LANE_WINDOW<Lane>.data() + L::COUNT + L::PER_VECTOR * v - lane));
        lanes.count[v] = _mm256_blendv_epi8(lanes.count[v], lanes.full_count, here);
        lanes.offset[v] = _mm256_blendv_epi8(lanes.offset[v], offset, here);
        lanes.quotient[v] = _mm256_blendv_epi8(lanes.quotient[v], quotient, here);
        lanes.next[v] = _mm256_blendv_epi8(lanes.next[v], next, here);
        lanes.lowest[v] = _mm256_blendv_epi8(lanes.lowest[v], next, here);
    }
}

// One turn in every lane of vector v.
template <class Lane>
[[gnu::target("avx2")]] inline void turn(Avx2Lanes<Lane>& lanes, int v) {
    const __m256i k = add<Lane>(lanes.count[v], lanes.minus_one);
    const __m256i raw = add<Lane>(lanes.offset[v], lanes.quotient[v]);  // c + q - k'
    const __m256i wraps = greater<Lane>(raw, lanes.minus_one);
    lanes.offset[v] = sub<Lane>(raw, _mm256_and_si256(wraps, k));
    lanes.quotient[v] = sub<Lane>(lanes.quotient[v], wraps);
    const __m256i x = add<Lane>(lanes.next[v], lanes.offset[v]);  // r + c' - k'
    lanes.next[v] = min_unsigned<Lane>(x, add<Lane>(x, k));
    lanes.lowest[v] = min_unsigned<Lane>(lanes.lowest[v], lanes.next[v]);
    lanes.count[v] = k;
}

template <class Lane>
[[gnu::target("avx2")]] inline LaneEvents run_blocks(Avx2Lanes<Lane>& lanes) {
    using L = Avx2Lanes<Lane>;
    const __m256i zero = _mm256_setzero_si256();
    // A lane is unsafe when q + 1 + (2 BLOCK_STEPS - 1) > k.
    const __m256i margin = broadcast<Lane>(2 * BLOCK_STEPS - 1);
    __m256i unsafe[L::VECTORS];
    for (int block = 0; block < REFILL_BLOCKS; ++block) {
#pragma GCC unroll 16
        for (int step = 0; step < BLOCK_STEPS; ++step) {
#pragma GCC unroll 4
            for (int v = 0; v < L::VECTORS; ++v) turn(lanes, v);
        }
        for (int v = 0; v < L::VECTORS; ++v) {
            unsafe[v] = greater<Lane>(add<Lane>(lanes.quotient[v], margin), lanes.count[v]);
        }
        const __m256i any_unsafe = _mm256_or_si256(unsafe[0], unsafe[1]);
        if (!_mm256_testz_si256(any_unsafe, any_unsafe)) break;
    }
    __m256i failed[L::VECTORS];
    for (int v = 0; v < L::VECTORS; ++v) {
        failed[v] = equal<Lane>(lanes.lowest[v], zero);
        lanes.ended[v] = _mm256_or_si256(failed[v], unsafe[v]);
    }
    return {byte_mask(failed) & LANE_BITS<Lane>, byte_mask(unsafe) & LANE_BITS<Lane>};
}

// Every lane of each 128-bit half set to the half's last lane.
template <class Lane>
[[gnu::target("avx2")]] inline __m256i spread_last_of_halves(__m256i v) {
    if constexpr (sizeof(Lane) == 2) {
        const __m256i high = _mm256_shufflehi_epi16(v, 0xFF);
        return _mm256_unpackhi_epi64(high, high);
    } else {
        return _mm256_shuffle_epi32(v, 0xFF);
    }
}

// The running sums, lane by lane, of a vector of 0s and 1s.
template <class Lane>
[[gnu::target("avx2")]] inline __m256i running_sums(__m256i ones) {
    __m256i sums = ones;
    if constexpr (sizeof(Lane) == 2) sums = add<Lane>(sums, _mm256_slli_si256(sums, 2));
    sums = add<Lane>(sums, _mm256_slli_si256(sums, 4));
    sums = add<Lane>(sums, _mm256_slli_si256(sums, 8));
    // The shifts stay within 128-bit halves: carry the low half's total into the high half.
    const __m256i low_total = spread_last_of_halves<Lane>(sums);
    return add<Lane>(sums, _mm256_permute2x128_si256(low_total, low_total, 0x08));
}

template <class Lane>
[[gnu::target("avx2")]] inline void restart_ended(Avx2Lanes<Lane>& lanes, std::uint32_t remainder,
                                                  std::uint32_t quotient) {
    using L = Avx2Lanes<Lane>;
    const __m256i one = broadcast<Lane>(1);
    // Each ended lane's rank among the ended lanes, in lane order.
    __m256i ended_ones[L::VECTORS];
    __m256i ranks[L::VECTORS];
    for (int v = 0; v < L::VECTORS; ++v) {
        ended_ones[v] = _mm256_and_si256(lanes.ended[v], one);
        ranks[v] = running_sums<Lane>(ended_ones[v]);
    }
    const __m256i first_total = spread_last_of_halves<Lane>(ranks[0]);
    ranks[1] = add<Lane>(ranks[1], _mm256_permute2x128_si256(first_total, first_total, 0x11));
    const __m256i first = broadcast<Lane>(static_cast<std::int32_t>(remainder));
    const __m256i quotient_plus_one = broadcast<Lane>(static_cast<std::int32_t>(quotient + 1));
    const __m256i last_remainder = add<Lane>(lanes.full_count, lanes.minus_one);
    for (int v = 0; v < L::VECTORS; ++v) {
        __m256i c = add<Lane>(first, sub<Lane>(ranks[v], ended_ones[v]));
        const __m256i wraps = greater<Lane>(c, last_remainder);
        c = sub<Lane>(c, _mm256_and_si256(wraps, lanes.full_count));
        const __m256i here = lanes.ended[v];
        lanes.count[v] = _mm256_blendv_epi8(lanes.count[v], lanes.full_count, here);
        lanes.offset[v] = _mm256_blendv_epi8(lanes.offset[v], sub<Lane>(c, lanes.full_count), here);
        lanes.quotient[v] =
            _mm256_blendv_epi8(lanes.quotient[v], sub<Lane>(quotient_plus_one, wraps), here);
        lanes.next[v] = _mm256_blendv_epi8(lanes.next[v], c, here);
        lanes.lowest[v] = _mm256_blendv_epi8(lanes.lowest[v], c, here);
    }
}

template <class Lane>
[[gnu::target("avx2")]] inline LaneState read_lane(const Avx2Lanes<Lane>& lanes, int lane) {
    using L = Avx2Lanes<Lane>;
    alignas(32) Lane counts[L::COUNT];
    alignas(32) Lane offsets[L::COUNT];
    alignas(32) Lane quotients[L::COUNT];
    alignas(32) Lane nexts[L::COUNT];
    for (int v = 0; v < L::VECTORS; ++v) {
        const int at = L::PER_VECTOR * v;
        _mm256_store_si256(reinterpret_cast<__m256i*>(counts + at), lanes.count[v]);
        _mm256_store_si256(reinterpret_cast<__m256i*>(offsets + at), lanes.offset[v]);
        _mm256_store_si256(reinterpret_cast<__m256i*>(quotients + at), lanes.quotient[v]);
        _mm256_store_si256(reinterpret_cast<__m256i*>(nexts + at), lanes.next[v]);
    }
    const auto k = static_cast<std::uint32_t>(counts[lane]);
    const auto c = static_cast<std::uint32_t>(offsets[lane] + counts[lane]);
    const auto q = static_cast<std::uint32_t>(quotients[lane] - 1);
    return {k, static_cast<std::uint32_t>(nexts[lane]), q * k + c};
}

}  // namespace

[[gnu::target("avx2"), gnu::flatten]] std::int32_t least_step_avx2_narrow(std::int32_t ring_size) {
    return search_lanes<Avx2Lanes<std::int16_t>>(ring_size);
}

[[gnu::target("avx2"), gnu::flatten]] std::int32_t least_step_avx2_wide(std::int32_t ring_size) {
    return search_lanes<Avx2Lanes<std::int32_t>>(ring_size);
}

std::int32_t least_step_avx2(std::int32_t ring_size) {
    if (ring_size <= Avx2Lanes<std::int16_t>::MAX_RING) return least_step_avx2_narrow(ring_size);
    return least_step_avx2_wide(ring_size);
}
