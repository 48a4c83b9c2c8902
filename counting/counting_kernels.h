// The counting-out solver's lane searches: the least step that leaves element 2 last, found by
// running the survivor test for many candidate steps side by side, one per lane of a set of
// vectors, without a single division (refill_lanes.cpp and lock_step_lanes.cpp say why every
// lane gives the survivor loop's answer): on large rings a group of consecutive steps in lock
// step, every lane at the same count of elements left. The kernel sources are built once per
// kernel target, and the table COUNTING_PATHS holds one path per target. Each path has lanes of
// two widths: 16-bit lanes, twice as many per vector, for rings up to NARROW_LANE_MAX_RING, and
// 32-bit lanes for larger ones.
#pragma once

#include <cstdint>

#include "counting_limits.h"
#include "kernel_targets.h"
#include "survivor.h"

// A lane search: the least step from first_step to last_step that leaves element 2 last in a ring
// of ring_size, or NO_STEP.
using LeastStepKernel = std::int32_t(std::int32_t ring_size, std::int32_t first_step,
                                     std::int32_t last_step);

#define DECLARE_COUNTING_KERNELS(target, feature, vector_bytes) \
    namespace target {                                          \
    LeastStepKernel least_step_narrow;                          \
    LeastStepKernel least_step_wide;                            \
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
};

// Every path this build holds, best first (see first_runnable).
extern const CountingPath COUNTING_PATHS[KERNEL_TARGET_COUNT];
