// The least-step search on lanes: many candidate steps run the survivor test side by side, one
// per lane, without a single division. Shared by the AVX2 lanes (least_step_avx2.cpp) and the
// portable lanes (least_step_portable.cpp), which differ only in how they hold the lanes.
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
//   x >= 0 and x + k' otherwise, which as unsigned numbers is min(x, x + k').
// - A lane keeps the least index it has had since it started; 0 there means that the plain loop
//   failed at that turn (every turn in a lane starts with k >= 2).
// A block of BLOCK_STEPS turns keeps q <= k - 2 at every turn if it starts with
// q <= k - 2 BLOCK_STEPS, since q grows by at most 1 per turn. A lane past that point is unsafe:
// it leaves the lanes and its test ends in the plain loop, from the very k and r it has. So no
// lane reaches k = 1; the lanes only reject candidates, and every success comes from the plain
// loop.
//
// Value ranges, for lanes of signed words up to WORD_MAX: every count is at most K = ring size - 1,
// offsets and the sums above lie in [-k, k], x + k' < 2 k' fits the unsigned word, and the unsafe
// test q + 2 BLOCK_STEPS <= K + BLOCK_STEPS fits when K <= WORD_MAX - BLOCK_STEPS (a lane that was
// safe at the start of a block has q <= k - BLOCK_STEPS at its end).
//
// The search hands the candidates to the lanes in increasing order. Lanes whose test has failed
// wait for the next refill, every REFILL_BLOCKS blocks, which gives them the next candidates in
// lane order, without a branch per lane. The first success found is not necessarily the least,
// so the lanes holding smaller candidates run on while those holding larger ones stop; the least
// success is the answer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "counting_out.h"

// Turns a lane runs between two looks at its state.
constexpr int BLOCK_STEPS = 8;
// Blocks between two refills of the lanes whose tests have failed (unless a lane turns unsafe
// first): failed lanes wait a little, so that the refills are few and need no branches.
constexpr int REFILL_BLOCKS = 8;
// The smallest ring whose full count leaves a fresh lane room for a safe block.
constexpr std::int32_t LANE_MIN_RING = 2 * BLOCK_STEPS + 1;
// The largest skip (step - 1) that is tried: the step 2147483647.
constexpr std::uint32_t MAX_SKIP = std::numeric_limits<std::int32_t>::max() - 1;
// The skip of no candidate.
constexpr std::uint32_t NO_SKIP = std::numeric_limits<std::uint32_t>::max();

// The largest ring that lanes of signed words up to word_max hold (see the value ranges above).
constexpr std::int32_t lane_max_ring(std::int32_t word_max) {
    return word_max - BLOCK_STEPS + 1;
}

// How a lane starts its test at the full count K: the offset c - K, the quotient plus 1 and the
// index of the element to go next.
struct LaneStart {
    std::int32_t offset;
    std::int32_t quotient_plus_one;
    std::int32_t next;
};

// Which lanes have ended after a run of blocks: bit MASK_BITS * i stands for lane i.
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

// REQUIRES: ring_size >= LANE_MIN_RING.
inline StepStream start_stream(std::int32_t ring_size) {
    const std::uint32_t count = static_cast<std::uint32_t>(ring_size) - 1;
    // A lane must start with a quotient of at most count - 2 BLOCK_STEPS.
    const std::uint64_t quotients = count - 2 * BLOCK_STEPS + 1;
    const std::uint64_t lane_limit = std::min<std::uint64_t>(quotients * count - 1, MAX_SKIP);
    return {count,    1,      1 % count, 1 / count, static_cast<std::uint32_t>(lane_limit),
            MAX_SKIP, NO_SKIP};
}

// Moves the stream n candidates on. REQUIRES: n <= stream.count.
inline void skip_candidates(StepStream& stream, std::uint32_t n) {
    stream.skip += n;
    stream.remainder += n;
    if (stream.remainder >= stream.count) {
        stream.remainder -= stream.count;
        ++stream.quotient;
    }
}

// Notes a success; larger candidates are no longer handed out.
inline void note_success(StepStream& stream, std::uint32_t skip) {
    stream.best = std::min(stream.best, skip);
    stream.last = std::min(stream.last, skip);
}

// Takes the next candidate for a lane into start, and returns false when the stream has none
// left. Candidates whose first removal takes element 2 are passed over; those too large to start
// in a lane are tested here in the plain loop (no lane holds a larger skip than those).
inline bool next_lane_start(StepStream& stream, LaneStart& start) {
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

// The least step for ring_size, searched on Lanes. Lanes is a record with the constants COUNT
// (lanes), MASK_BITS (see LaneEvents) and MAX_RING, and these functions:
//   attach_lanes(lanes, K)       every lane at count K, before any start_lane
//   start_lane(lanes, i, start)  lane i starts at count K with start
//   run_blocks(lanes)            runs REFILL_BLOCKS blocks, or fewer when a lane turns unsafe;
//                                returns the lanes that have ended, and keeps them
//   restart_ended(lanes, c, q)   the lanes that ended in the last run_blocks start at count K,
//                                in lane order, with the skips whose remainder and quotient by K
//                                go on from c and q; REQUIRES COUNT <= K
//   read_lane(lanes, i)          lane i's LaneState
// Rings outside [LANE_MIN_RING, MAX_RING] are searched by least_step_plain.
template <class Lanes>
inline std::int32_t search_lanes(std::int32_t ring_size) {
    if (ring_size < LANE_MIN_RING || ring_size > Lanes::MAX_RING) {
        return least_step_plain(ring_size);
    }
    StepStream stream = start_stream(ring_size);
    // An idle lane: s = 0 keeps the index at 1, and the lane turns unsafe long before k = 1.
    const LaneStart idle = {-static_cast<std::int32_t>(stream.count), 1, 1};
    // restart_ended needs K >= COUNT, so that the remainders of one refill wrap at most once.
    const bool refill_in_one_go = stream.count >= static_cast<std::uint32_t>(Lanes::COUNT);
    Lanes lanes;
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
    for (int lane = 0; lane < Lanes::COUNT; ++lane) start_next(lane);
    while (holding > 0) {
        const LaneEvents events = run_blocks(lanes);
        for (std::uint64_t bits = events.unsafe & ~events.failed; bits != 0; bits &= bits - 1) {
            const LaneState state = read_lane(lanes, __builtin_ctzll(bits) / Lanes::MASK_BITS);
            if (state.skip == 0 || !survives_from(state.count, state.next, state.skip)) continue;
            note_success(stream, state.skip);
            for (int other = 0; other < Lanes::COUNT; ++other) {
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
            const int lane = __builtin_ctzll(bits) / Lanes::MASK_BITS;
            holding -= read_lane(lanes, lane).skip != 0;
            start_next(lane);
        }
    }
    return stream.best == NO_SKIP ? NO_STEP : static_cast<std::int32_t>(stream.best + 1);
}
