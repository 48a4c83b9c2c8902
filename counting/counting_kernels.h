// The counting-out solver's lane searches: the least step that leaves element 2 last, found by
// running the survivor test for many candidate steps side by side, one per lane of a set of
// vectors, without a single division (refill_lanes.cpp and lock_step_lanes.cpp say why every
// lane gives the survivor loop's answer): on large rings a group of consecutive steps in lock
// step, every lane at the same count of elements left. The kernel sources are built once per
// kernel target, and the table COUNTING_PATHS holds one path per target. Each path has lanes of
// two widths: 16-bit lanes, twice as many per vector, for rings up to NARROW_LANE_MAX_RING, and
// 32-bit lanes for larger ones; and a sieve, which answers many rings together from one walk up the
// ring sizes for each group of steps (sieve_lanes.cpp says why that is the survivor test).
#pragma once

#include <cstdint>

#include "counting_limits.h"
#include "kernel_targets.h"
#include "survivor.h"

// A lane search: the least step from first_step to last_step that leaves element 2 last in a ring
// of ring_size, or NO_STEP.
using LeastStepKernel = std::int32_t(std::int32_t ring_size, std::int32_t first_step,
                                     std::int32_t last_step);

// The rings that a sieve answers together, by their counts k = ring size - 1. Large: give it
// static storage.
struct SieveRings {
    // Bit k % 64 of word k / 64 is set while the ring of k + 1 is open.
    std::uint64_t open[SIEVE_MAX_RING / 64 + 1];
    std::int32_t found[SIEVE_MAX_RING];  // the least step of the ring of k + 1, once closed
    std::int32_t largest;                // the largest k open, 0 when none is
    std::int64_t sizes;                  // the sum of k + 1 over the k open
};

// A sieve: tests the steps from first_step upward, a group of consecutive steps at a time, against
// every open ring, and closes each ring whose least step from first_step it meets: clears its bit,
// sets found and takes it out of largest and sizes. Stops when no ring is open, when
// sieve_pays no longer holds for the rings open before a group, or after last_step. Returns the
// first step it has not tested: every step before it from first_step fails for the rings left
// open. REQUIRES: 2 <= first_step <= last_step; the ks open between 1 and SIEVE_MAX_RING - 1,
// largest and sizes as they say.
using SieveKernel = std::int64_t(SieveRings& rings, std::int32_t first_step,
                                 std::int32_t last_step);

#define DECLARE_COUNTING_KERNELS(target, feature, vector_bytes) \
    namespace target {                                          \
    LeastStepKernel least_step_narrow;                          \
    LeastStepKernel least_step_wide;                            \
    SieveKernel sieve_least_steps;                              \
    }
FOR_EACH_KERNEL_TARGET(DECLARE_COUNTING_KERNELS)
#undef DECLARE_COUNTING_KERNELS

// One target's lane searches.
struct CountingPath {
    const char* name;     // the kernel target, e.g. "avx2"
    const char* feature;  // the processor features it needs ("" for the baseline)

    // The least step from first_step to last_step that leaves element 2 last in a ring of
    // ring_size, found on 16-bit lanes: the answer of the plain search, step by step with
    // survives_from. Returns NO_STEP when no step in that range leaves element 2 last.
    // REQUIRES: LANE_MIN_RING <= ring_size <= NARROW_LANE_MAX_RING,
    // 2 <= first_step <= last_step.
    LeastStepKernel* narrow;

    // The same, found on 32-bit lanes.
    // REQUIRES: LANE_MIN_RING <= ring_size <= WIDE_LANE_MAX_RING, 2 <= first_step <= last_step.
    LeastStepKernel* wide;

    // The sieve, on 16-bit lanes: a ring's least step from first_step as the plain search gives it.
    SieveKernel* sieve;
};

// Every path this build holds, best first (see first_runnable).
extern const CountingPath COUNTING_PATHS[KERNEL_TARGET_COUNT];
