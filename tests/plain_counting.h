// The least-step search written the plain way, to check the fast searches against.
#pragma once

#include <cstdint>

// The least step from 2 upward for which second_is_last holds, trying the steps one by one.
// Returns NO_STEP for a ring of 1 and when no step up to MAX_STEP holds.
std::int32_t least_step_plain(std::int32_t ring_size);
