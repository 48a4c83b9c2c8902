// The counting-out solver: the survivor test and the search for the least step that leaves
// element 2 last in a ring. Plain functions, no I/O.
#pragma once

#include <cstdint>

#include "counting_limits.h"

// The survivor test: true when element 2 is the last one left of a ring of ring_size elements
// after element 1 is removed first and then every step-th element, counting on from the element
// after the one last removed. A ring size of 0 or less removes nothing more and gives true (the
// count of elements left is below 1); a ring of 1 has no element 2 and gives false.
// REQUIRES: step >= 1.
bool second_is_last(std::int32_t ring_size, std::int32_t step);

// The least step from 2 to MAX_STEP for which second_is_last holds; NO_STEP for a ring of 1 and
// when no step holds. Takes the fastest search this processor runs: the lane
// searches of the first runnable path (chosen once, at start-up), on 16-bit lanes up to
// NARROW_LANE_MAX_RING and on 32-bit lanes above it; rings the lanes do not take (below
// LANE_MIN_RING or above WIDE_LANE_MAX_RING) step by step.
std::int32_t least_step(std::int32_t ring_size);

// The least step from first_step to last_step for which second_is_last holds, by the search
// least_step takes; NO_STEP when there is none in that range. Searching the steps range after
// range gives least_step's answer. REQUIRES: 2 <= first_step <= last_step.
std::int32_t least_step_in(std::int32_t ring_size, std::int32_t first_step, std::int32_t last_step);

// The lane searches and the sieve of one kernel target (counting_kernels.h).
struct CountingPath;

// What sieve_least_steps found for a ring: its least step, or NO_STEP with every step below next
// failing for it (next is 2 for a ring the sieve did not take, and past MAX_STEP when no step at
// all is left to try).
struct RingAnswer {
    std::int32_t step;
    std::int64_t next;
};

// Answers together the rings of sizes rings[0..count) that one sieve pays for, with the sieve of
// the first runnable path: answers[i] for rings[i]. A ring of 0 or less gets 2. The rings of 2 to
// SIEVE_MAX_RING go to the sieve, unless their sizes (each size once) add up to less than
// SIEVE_SHARE times the largest; once the rings left open add up to less than that, the sieve
// leaves them open from the step it has reached. The rings left, and those outside the sieve's
// range, are for least_step_in from their next step. REQUIRES: count >= 0.
void sieve_least_steps(const std::int32_t* rings, std::int32_t count, RingAnswer* answers);

// The same with the sieve of path.
void sieve_least_steps_on(const CountingPath& path, const std::int32_t* rings, std::int32_t count,
                          RingAnswer* answers);
