// The refill lane search: many candidate steps run the survivor test side by side, one per lane,
// without a single division. One source in generic vectors, built once per kernel target; a lane
// set is VECTORS vectors of 16-bit or of 32-bit words, and a vector turn does for every lane
// exactly the lane turn below, in wrapping word arithmetic.
//
// Why a lane gives the plain loop's answer. Write s = m - 1 for the candidate step m, k for the
// number of elements left and r for the index of the next one to go (element 2 has index 0).
// The plain loop (survives_from) turns, while k > 1: fail if r = 0; k <- k - 1;
// r <- (r + s) mod k. Besides k and r a lane keeps c = s mod k and q = s div k, as the offset
// u = c - k and q + 1. One turn, from k to k' = k - 1:
// - s = q k' + (c + q), so s mod k' is c + q, less k' when c + q >= k'; then the quotient grows
//   by 1. While q <= k - 2, c + q < 2 k' and one subtraction is enough. In lane terms
//   u + (q + 1) = c + q - k': when that is not negative, take k' off it and add 1 to q + 1;
//   what is left is the new offset c' - k'.
// - r <= k' and c' < k', so r + c' < 2 k'. With x = r + (c' - k'), the new index is x when
//   x >= 0 and x + k' otherwise, which as unsigned words is min(x, x + k').
// - A lane keeps the least index it has had since it started; 0 there means that the plain loop
//   failed at that turn (every turn in a lane starts with k >= 2).
// A block of LANE_BLOCK_STEPS turns keeps q <= k - 2 at every turn if it starts with
// q <= k - 2 LANE_BLOCK_STEPS, since q grows by at most 1 per turn. A lane past that point is
// unsafe: it leaves the lanes and its test ends in the plain loop, from the very k and r it has.
// So no lane reaches k = 1; the lanes only reject candidates, and every success comes from the
// plain loop.
//
// Value ranges, for lanes of signed words up to WORD_MAX: every count is at most K = ring size - 1,
// offsets and the sums above lie in [-k, k], x + k' < 2 k' fits the unsigned word, and the unsafe
// test q + 2 LANE_BLOCK_STEPS <= K + LANE_BLOCK_STEPS fits when K <= WORD_MAX - LANE_BLOCK_STEPS
// (a lane that was safe at the start of a block has q <= k - LANE_BLOCK_STEPS at its end): hence
// lane_max_ring.
//
// The search hands the candidates to the lanes in increasing order. Lanes whose test has failed
// wait for the next refill, every REFILL_BLOCKS blocks, which gives them the next candidates in
// lane order, without a branch per lane. The first success found is not necessarily the least,
// so the lanes holding smaller candidates run on while those holding larger ones stop; the least
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "lane_searches.h"
#include "simd.h"

namespace KERNEL_TARGET {
namespace {

// Blocks between two refills of the lanes whose tests have failed (unless a lane turns unsafe
// first): failed lanes wait a little, so that the refills are few and need no branches.
constexpr int REFILL_BLOCKS = 8;
// The largest skip (step - 1) that is tried: that of MAX_STEP.
constexpr std::uint32_t MAX_SKIP = MAX_STEP - 1;

// How a lane starts its test at the full count K: the offset c - K, the quotient plus 1 and the
// index of the element to go next.
struct LaneStart {
    std::int32_t offset;
    std::int32_t quotient_plus_one;
    std::int32_t next;
};

// Which lanes have ended after a run of blocks: bit i stands for lane i.
struct LaneEvents {
    std::uint64_t failed;  // lanes whose test has failed
    std::uint64_t unsafe;  // lanes that cannot run another block
};

// A lane as it stands: its count, the index of the next element to go, and its candidate skip
// (0 for an idle lane), which is q k + c.
struct LaneState {
    std::uint32_t count;
    std::uint32_t next;
    std::uint32_t skip;
};

// The candidates in increasing order, and the least success found so far.
struct StepStream {
    std::uint32_t count;       // K, the elements left after element 1
    std::uint32_t skip;        // the next candidate skip
    std::uint32_t remainder;   // skip mod count
    std::uint32_t quotient;    // skip div count
    std::uint32_t lane_limit;  // the largest skip a lane can start with
    std::uint32_t last;        // the largest skip still to hand out
    std::uint32_t best;        // the least skip known to leave element 2 last, or NO_SKIP
};

// The candidates first_skip to last_skip. REQUIRES: ring_size >= LANE_MIN_RING,
// 1 <= first_skip <= last_skip <= MAX_SKIP.
StepStream start_stream(std::int32_t ring_size, std::uint32_t first_skip, std::uint32_t last_skip) {
    const std::uint32_t count = static_cast<std::uint32_t>(ring_size) - 1;
    // A lane must start with a quotient of at most count - 2 LANE_BLOCK_STEPS.
    const std::uint64_t quotients = count - 2 * LANE_BLOCK_STEPS + 1;
    const std::uint64_t lane_skips = quotients * count - 1;
    const std::uint32_t lane_limit =
        lane_skips < MAX_SKIP ? static_cast<std::uint32_t>(lane_skips) : MAX_SKIP;
    return {count,     first_skip, first_skip % count, first_skip / count, lane_limit,
            last_skip, NO_SKIP};
}

// Moves the stream n candidates on. REQUIRES: n <= stream.count.
void skip_candidates(StepStream& stream, std::uint32_t n) {
    stream.skip += n;
    stream.remainder += n;
    if (stream.remainder >= stream.count) {
        stream.remainder -= stream.count;
        ++stream.quotient;
    }
}

// Notes a success; larger candidates are no longer handed out.
void note_success(StepStream& stream, std::uint32_t skip) {
    stream.best = std::min(stream.best, skip);
    stream.last = std::min(stream.last, skip);
}

// Takes the next candidate for a lane into start, and returns false when the stream has none
// left. Candidates whose first removal takes element 2 are passed over; those too large to start
// in a lane are tested here in the plain loop (no lane holds a larger skip than those).
bool next_lane_start(StepStream& stream, LaneStart& start) {
    while (stream.skip <= stream.last) {
        const std::uint32_t s = stream.skip;
        const std::uint32_t c = stream.remainder;
        const std::uint32_t q = stream.quotient;
        ++stream.skip;
        if (++stream.remainder == stream.count) {
            stream.remainder = 0;
            ++stream.quotient;
        }
        if (c == 0) continue;
        if (s > stream.lane_limit) {
            if (survives_from(stream.count, c, s)) note_success(stream, s);
            continue;
        }
        start = {static_cast<std::int32_t>(c - stream.count), static_cast<std::int32_t>(q + 1),
                 static_cast<std::int32_t>(c)};
        return true;
    }
    return false;
}

// v with its lanes moved SHIFT places up, in lane order, and zeros shifted in.
template <int SHIFT, class V, std::size_t... I>
V shifted_up(V v, std::index_sequence<I...>) {
    return __builtin_shufflevector(v, V{}, (I >= SHIFT ? I - SHIFT : simd::LANES_OF<V> + I)...);
}

template <int SHIFT, class V>
V shifted_up(V v) {
    return shifted_up<SHIFT>(v, std::make_index_sequence<simd::LANES_OF<V>>{});
}

// The running sums of v in lane order: lane i holds the sum of lanes 0 to i, wrapping.
template <class V, int SHIFT = 1>
V running_sums(V v) {
    if constexpr (SHIFT >= simd::LANES_OF<V>) {
        return v;
    } else {
        return running_sums<V, 2 * SHIFT>(simd::wrapping_add(v, shifted_up<SHIFT>(v)));
    }
}

// A lane set of Word lanes (std::int16_t or std::int32_t): lane i of the set is lane
// i mod PER_VECTOR of vector i / PER_VECTOR in each array of its state.
template <class Word>
struct Lanes {
    using V = simd::Vector<Word>;
    using U = simd::UnsignedOf<V>;
    static constexpr int PER_VECTOR = simd::LANES_OF<V>;
    // The vectors of lanes whose turns interleave: a vector keeps 5 registers of state and needs
    // about 3 more for the temporaries of its turn, so 8 registers a vector keep all lanes in
    // registers, and enough of them (2 with 16 registers, 4 with 32) hide each turn's chain of
    // dependent instructions.
    static constexpr int VECTORS = simd::VECTOR_REGISTERS / 8;
    static constexpr int COUNT = VECTORS * PER_VECTOR;
    static_assert(COUNT <= 64, "a bit of LaneEvents for every lane");

    V count[VECTORS];     // k
    V offset[VECTORS];    // c - k
    V quotient[VECTORS];  // q + 1
    V next[VECTORS];      // r
    V lowest[VECTORS];    // the least r since the lane started
    V ended[VECTORS];     // all ones in the lanes that ended in the last run of blocks
    V full_count;         // K in every lane
    V minus_one;          // -1 in every lane, a value the compiler does not know (MINUS_ONE)
};

// -1, read once per search from a variable the compiler must not assume anything about. Known,
// the constant would let the compiler turn the one-instruction compare "greater than -1" into
// two, and fold the block's turns' decrements of the count into a constant each, which need
// registers of their own.
volatile std::int32_t MINUS_ONE = -1;

template <class L>
void attach_lanes(L& lanes, std::uint32_t count) {
    using V = typename L::V;
    lanes.full_count = simd::splat<V>(static_cast<simd::Lane<V>>(count));
    lanes.minus_one = simd::splat<V>(static_cast<simd::Lane<V>>(MINUS_ONE));
    for (int v = 0; v < L::VECTORS; ++v) {
        lanes.count[v] = lanes.full_count;
        lanes.offset[v] = lanes.quotient[v] = lanes.next[v] = lanes.lowest[v] = lanes.ended[v] =
            V{};
    }
}

template <class L>
void start_lane(L& lanes, int lane, const LaneStart& start) {
    using V = typename L::V;
    using Word = simd::Lane<V>;
    const V offset = simd::splat<V>(static_cast<Word>(start.offset));
    const V quotient = simd::splat<V>(static_cast<Word>(start.quotient_plus_one));
    const V next = simd::splat<V>(static_cast<Word>(start.next));
    for (int v = 0; v < L::VECTORS; ++v) {
        const V here = simd::iota<V>() == static_cast<Word>(lane - L::PER_VECTOR * v);
        lanes.count[v] = here ? lanes.full_count : lanes.count[v];
        lanes.offset[v] = here ? offset : lanes.offset[v];
        lanes.quotient[v] = here ? quotient : lanes.quotient[v];
        lanes.next[v] = here ? next : lanes.next[v];
        lanes.lowest[v] = here ? next : lanes.lowest[v];
    }
}

// One turn in every lane of vector v.
template <class L>
void turn(L& lanes, int v) {
    using V = typename L::V;
    using U = typename L::U;
    const V k = simd::wrapping_add(lanes.count[v], lanes.minus_one);
    const V raw = simd::wrapping_add(lanes.offset[v], lanes.quotient[v]);  // c + q - k'
    const V wraps = raw > lanes.minus_one;
    lanes.offset[v] = simd::wrapping_sub(raw, wraps & k);
    lanes.quotient[v] = simd::wrapping_sub(lanes.quotient[v], wraps);
    const V x = simd::wrapping_add(lanes.next[v], lanes.offset[v]);  // r + c' - k'
    lanes.next[v] = (V)simd::min((U)x, (U)simd::wrapping_add(x, k));
    lanes.lowest[v] = (V)simd::min((U)lanes.lowest[v], (U)lanes.next[v]);
    lanes.count[v] = k;
}

// Bit PER_VECTOR v + i set for every lane i of masks[v] that is not zero.
template <class L>
std::uint64_t lane_set_bits(const typename L::V (&masks)[L::VECTORS]) {
    std::uint64_t bits = 0;
    for (int v = 0; v < L::VECTORS; ++v) bits |= simd::lane_bits(masks[v]) << (L::PER_VECTOR * v);
    return bits;
}

// How near the lanes of vector v are to turning unsafe: q + 1 + (2 LANE_BLOCK_STEPS - 1) - k,
// positive exactly in the unsafe lanes. A turn adds 1 or 2 to it (k falls by 1, q grows by at most
// 1).
template <class L>
typename L::V unsafety(const L& lanes, int v) {
    using V = typename L::V;
    const V margin = simd::splat<V>(2 * LANE_BLOCK_STEPS - 1);
    return simd::wrapping_sub(simd::wrapping_add(lanes.quotient[v], margin), lanes.count[v]);
}

template <class L>
bool any_unsafe(const L& lanes) {
    typename L::V unsafe = {};
    for (int v = 0; v < L::VECTORS; ++v) unsafe |= unsafety(lanes, v) > 0;
    return simd::any(unsafe);
}

template <class L>
LaneEvents run_blocks(L& lanes) {
    using V = typename L::V;
    // Every lane is safe at the start (those that were not have ended and started anew), and a
    // block adds at most 2 LANE_BLOCK_STEPS to its unsafety: so the first blocks, up to where the
    // greatest unsafety could reach 1, need no look at the lanes when they end.
    V greatest = unsafety(lanes, 0);
    for (int v = 1; v < L::VECTORS; ++v) greatest = simd::max(greatest, unsafety(lanes, v));
    const int room = -simd::largest_lane(greatest);
    const int safe_blocks = room > 0 ? room / (2 * LANE_BLOCK_STEPS) : 0;
    for (int block = 0; block < REFILL_BLOCKS; ++block) {
#pragma GCC unroll 16
        for (int step = 0; step < LANE_BLOCK_STEPS; ++step) {
#pragma GCC unroll 4
            for (int v = 0; v < L::VECTORS; ++v) turn(lanes, v);
        }
        if (block >= safe_blocks && any_unsafe(lanes)) break;
    }
    V failed[L::VECTORS];
    V unsafe[L::VECTORS];
    for (int v = 0; v < L::VECTORS; ++v) {
        failed[v] = lanes.lowest[v] == 0;
        unsafe[v] = unsafety(lanes, v) > 0;
        lanes.ended[v] = failed[v] | unsafe[v];
    }
    return {lane_set_bits<L>(failed), lane_set_bits<L>(unsafe)};
}

// The lanes that ended in the last run_blocks start at count K, in lane order, with the skips
// whose remainder and quotient by K go on from remainder and quotient.
// REQUIRES: L::COUNT <= K, so that the remainders wrap at most once.
template <class L>
void restart_ended(L& lanes, std::uint32_t remainder, std::uint32_t quotient) {
    using V = typename L::V;
    using Word = simd::Lane<V>;
    // Each ended lane's rank among the ended lanes, in lane order, counted from 1.
    V ended_ones[L::VECTORS];
    V ranks[L::VECTORS];
    for (int v = 0; v < L::VECTORS; ++v) {
        ended_ones[v] = lanes.ended[v] & 1;
        ranks[v] = running_sums(ended_ones[v]);
        if (v > 0) {
            ranks[v] =
                simd::wrapping_add(ranks[v], simd::broadcast_lane<L::PER_VECTOR - 1>(ranks[v - 1]));
        }
    }
    const V first = simd::splat<V>(static_cast<Word>(remainder));
    const V quotient_plus_one = simd::splat<V>(static_cast<Word>(quotient + 1));
    const V last_remainder = simd::wrapping_sub(lanes.full_count, simd::splat<V>(1));
    for (int v = 0; v < L::VECTORS; ++v) {
        V c = simd::wrapping_add(first, simd::wrapping_sub(ranks[v], ended_ones[v]));
        const V wraps = c > last_remainder;
        c = simd::wrapping_sub(c, wraps & lanes.full_count);
        const V here = lanes.ended[v];
        lanes.count[v] = here ? lanes.full_count : lanes.count[v];
        lanes.offset[v] = here ? simd::wrapping_sub(c, lanes.full_count) : lanes.offset[v];
        lanes.quotient[v] = here ? simd::wrapping_sub(quotient_plus_one, wraps) : lanes.quotient[v];
        lanes.next[v] = here ? c : lanes.next[v];
        lanes.lowest[v] = here ? c : lanes.lowest[v];
    }
}

template <class L>
LaneState read_lane(const L& lanes, int lane) {
    const int v = lane / L::PER_VECTOR;
    const int i = lane % L::PER_VECTOR;
    const auto k = static_cast<std::uint32_t>(lanes.count[v][i]);
    const auto c = static_cast<std::uint32_t>(lanes.offset[v][i] + lanes.count[v][i]);
    const auto q = static_cast<std::uint32_t>(lanes.quotient[v][i] - 1);
    return {k, static_cast<std::uint32_t>(lanes.next[v][i]), q * k + c};
}

// The least step from first_step to last_step for ring_size, searched on the lane set L.
// REQUIRES: LANE_MIN_RING <= ring_size <= lane_max_ring(largest Word),
// 2 <= first_step <= last_step.
template <class L>
std::int32_t search_lanes(std::int32_t ring_size, std::int32_t first_step, std::int32_t last_step) {
    StepStream stream = start_stream(ring_size, static_cast<std::uint32_t>(first_step) - 1,
                                     static_cast<std::uint32_t>(last_step) - 1);
    // An idle lane: s = 0 keeps the index at 1, and the lane turns unsafe long before k = 1.
    const LaneStart idle = {-static_cast<std::int32_t>(stream.count), 1, 1};
    // restart_ended needs K >= COUNT, so that the remainders of one refill wrap at most once.
    const bool refill_in_one_go = stream.count >= static_cast<std::uint32_t>(L::COUNT);
    L lanes;
    int holding = 0;  // lanes holding a candidate
    attach_lanes(lanes, stream.count);

    // Gives lane the next candidate that can start in a lane, or makes it idle.
    auto start_next = [&](int lane) {
        LaneStart start;
        if (next_lane_start(stream, start)) {
            ++holding;
        } else {
            start = idle;
        }
        start_lane(lanes, lane, start);
    };
    for (int lane = 0; lane < L::COUNT; ++lane) start_next(lane);
    while (holding > 0) {
        const LaneEvents events = run_blocks(lanes);
        for (std::uint64_t bits = events.unsafe & ~events.failed; bits != 0; bits &= bits - 1) {
            const LaneState state = read_lane(lanes, __builtin_ctzll(bits));
            if (state.skip == 0 || !survives_from(state.count, state.next, state.skip)) continue;
            note_success(stream, state.skip);
            for (int other = 0; other < L::COUNT; ++other) {
                if (read_lane(lanes, other).skip > stream.best) {
                    --holding;
                    start_lane(lanes, other, idle);
                }
            }
        }
        const std::uint64_t ended = events.failed | events.unsafe;
        if (ended == 0) continue;
        // Until the stream ends every lane holds a candidate; while the next candidates all fit a
        // lane, the ended lanes take them in one go.
        const std::uint32_t fresh = __builtin_popcountll(ended);
        if (refill_in_one_go &&
            stream.skip + (fresh - 1) <= std::min(stream.last, stream.lane_limit)) {
            restart_ended(lanes, stream.remainder, stream.quotient);
            skip_candidates(stream, fresh);
            continue;
        }
        for (std::uint64_t bits = ended; bits != 0; bits &= bits - 1) {
            const int lane = __builtin_ctzll(bits);
            holding -= read_lane(lanes, lane).skip != 0;
            start_next(lane);
        }
    }
    return stream.best == NO_SKIP ? NO_STEP : static_cast<std::int32_t>(stream.best + 1);
}

}  // namespace

// The value ranges above, for the rings each width takes.
static_assert(NARROW_LANE_MAX_RING - 1 <= INT16_MAX - LANE_BLOCK_STEPS,
              "the unsafe test of the largest ring of the 16-bit lanes fits a 16-bit word");
static_assert(WIDE_LANE_MAX_RING - 1 <= INT32_MAX - LANE_BLOCK_STEPS,
              "the unsafe test of the largest ring of the 32-bit lanes fits a 32-bit word");

[[gnu::flatten]] std::int32_t refill_search_narrow(std::int32_t ring_size, std::int32_t first_step,
                                                   std::int32_t last_step) {
    return search_lanes<Lanes<std::int16_t>>(ring_size, first_step, last_step);
}

[[gnu::flatten]] std::int32_t refill_search_wide(std::int32_t ring_size, std::int32_t first_step,
                                                 std::int32_t last_step) {
    return search_lanes<Lanes<std::int32_t>>(ring_size, first_step, last_step);
}

}  // namespace KERNEL_TARGET
