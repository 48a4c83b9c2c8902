// The counting-out solver's lane searches: the least step that leaves element 2 last, found by
// running the survivor test for many candidate steps side by side, one per lane of a set of
// vectors, without a single division (least_step_lanes.cpp says why every lane gives the
// survivor loop's answer). The kernel source is built once per kernel target, and the table
// LEAST_STEP_PATHS holds one path per target. Each path has lanes of two widths: 16-bit lanes,
// twice as many per vector, for rings up to NARROW_LANE_MAX_RING, and 32-bit lanes for larger
// ones.
#pragma once

#include <cstdint>

#include "kernel_targets.h"
#include "survivor.h"

#define DECLARE_LEAST_STEP_KERNELS(target, feature)                                 \
    namespace target {                                                              \
    std::int32_t least_step_narrow(std::int32_t ring_size, std::int32_t first_step, \
                                   std::int32_t last_step);                         \
    std::int32_t least_step_wide(std::int32_t ring_size, std::int32_t first_step,   \
                                 std::int32_t last_step);                           \
    }
FOR_EACH_KERNEL_TARGET(DECLARE_LEAST_STEP_KERNELS)
#undef DECLARE_LEAST_STEP_KERNELS

// One target's lane searches.
struct LeastStepPath {
    const char* name;     // the kernel target, e.g. "avx2"
    const char* feature;  // the processor feature it needs ("" for the baseline)

    // The least step from first_step to last_step that leaves element 2 last in a ring of
    // ring_size, found on 16-bit lanes: the answer of the plain search, step by step with
    // survives_from. Returns NO_STEP when no step in that range leaves element 2 last.
    // REQUIRES: LANE_MIN_RING <= ring_size <= NARROW_LANE_MAX_RING,
    // 2 <= first_step <= last_step.
    std::int32_t (*narrow)(std::int32_t ring_size, std::int32_t first_step, std::int32_t last_step);

    // The same, found on 32-bit lanes.
    // REQUIRES: LANE_MIN_RING <= ring_size <= WIDE_LANE_MAX_RING, 2 <= first_step <= last_step.
    std::int32_t (*wide)(std::int32_t ring_size, std::int32_t first_step, std::int32_t last_step);
};

// Every path this build holds, best first (see first_runnable).
extern const LeastStepPath LEAST_STEP_PATHS[KERNEL_TARGET_COUNT];
