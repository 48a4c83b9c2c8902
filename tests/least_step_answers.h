// Answers of the plain search checked in once, for tests of searches too slow to compare with it
// on every run.
#pragma once

#include <cstdint>

// The largest ring of LEAST_STEPS.
inline constexpr std::int32_t LEAST_STEPS_LAST_RING = 3000;
// LEAST_STEPS[n - 2] is the least step for the ring of n, for n from 2 to LEAST_STEPS_LAST_RING.
extern const std::int32_t LEAST_STEPS[LEAST_STEPS_LAST_RING - 1];
