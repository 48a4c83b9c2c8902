// The two lane searches that the counting kernels choose between, inside a kernel target's
// namespace: the refill lanes (refill_lanes.cpp), where each lane takes the next untested step
// when its test fails, and the lock-step groups (lock_step_lanes.cpp), where a group of
// consecutive steps runs at one shared count. Internal to the kernel sources: the rest of the
// program calls the lane searches through counting_kernels.h.
#pragma once

#include <cstdint>

#include "counting_kernels.h"

namespace KERNEL_TARGET {

// The skip (step - 1) of no candidate.
inline constexpr std::uint32_t NO_SKIP = 0xFFFFFFFF;

// The least step from first_step to last_step that leaves element 2 last in a ring of
// ring_size, or NO_STEP, by the refill lanes on 16-bit and on 32-bit lanes.
// REQUIRES: LANE_MIN_RING <= ring_size <= NARROW_LANE_MAX_RING (narrow) or WIDE_LANE_MAX_RING
// (wide), 2 <= first_step <= last_step.
LeastStepKernel refill_search_narrow;
LeastStepKernel refill_search_wide;

// The same by the lock-step groups. REQUIRES: as above, and ring_size >= LOCK_STEP_MIN_RING.
LeastStepKernel lock_step_search_narrow;
LeastStepKernel lock_step_search_wide;

}  // namespace KERNEL_TARGET
