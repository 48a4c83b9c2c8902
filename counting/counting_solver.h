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
