// The counting-out solver's constants, shared by the solver and its lane searches.
#pragma once

#include <cstdint>

// The largest step that is tried, and what a search returns when no step from 2 to it leaves
// element 2 last.
inline constexpr std::int32_t MAX_STEP = 2147483647;
inline constexpr std::int32_t NO_STEP = 0;

// Turns a lane runs between two looks at its state (refill_lanes.cpp says why).
inline constexpr std::int32_t LANE_BLOCK_STEPS = 8;
// The smallest ring that the lane searches take: its full count, 2 LANE_BLOCK_STEPS, leaves a
// fresh lane room for one safe block.
inline constexpr std::int32_t LANE_MIN_RING = 2 * LANE_BLOCK_STEPS + 1;

// The largest ring that lanes of signed words up to word_max take. A lane's unsafe test adds
// 2 LANE_BLOCK_STEPS - 1 to its quotient plus one, which is at most k - LANE_BLOCK_STEPS + 1 after
// a safe block: the sum, up to ring - 1 + LANE_BLOCK_STEPS, must fit the word.
constexpr std::int32_t lane_max_ring(std::int32_t word_max) {
    return word_max - LANE_BLOCK_STEPS + 1;
}
// The largest ring of the 16-bit lanes (32760) and of the 32-bit lanes (2147483640).
inline constexpr std::int32_t NARROW_LANE_MAX_RING = lane_max_ring(32767);
inline constexpr std::int32_t WIDE_LANE_MAX_RING = lane_max_ring(2147483647);

// The smallest ring the lock-step search takes, on lanes of either width: its groups, of half the
// ring's steps, must be large enough to fill the vectors.
inline constexpr std::int32_t LOCK_STEP_MIN_RING = 400;

// The largest ring the sieve takes on 16-bit lanes; on 32-bit lanes it takes every ring.
inline constexpr std::int32_t NARROW_SIEVE_MAX_RING = NARROW_LANE_MAX_RING;

// How many halves of the largest ring the sizes of the open rings must add up to for the sieve to
// pay. The walk turns every step of a group through every count up to the largest ring open; the
// lane search of one ring tests a step in about half its size turns on average, but at about twice
// the cost of the walk's turn, so a lone ring costs about as much either way, a little less on its
// own, and the walk pays once there is about half as much again beside the largest.
inline constexpr std::int64_t SIEVE_SHARE_HALVES = 3;

// Whether the sieve pays for the rings still open, their sizes adding up to sizes, the largest of
// them largest_ring; when it does not, the lane search takes each of them on its own.
constexpr bool sieve_pays(std::int64_t sizes, std::int32_t largest_ring) {
    return 2 * sizes >= SIEVE_SHARE_HALVES * largest_ring;
}

// The most rings a table holds: a file of every ring from 2 to 1,000,000 is one table. Each ring
// takes a word for its size and one for its answer.
inline constexpr std::int32_t MAX_TABLE_RINGS = 1 << 20;
