// Answers checked in once, for tests of searches too slow to compare with the plain search on
// every run.
#pragma once

#include <cstdint>

// The largest ring of LEAST_STEPS.
inline constexpr std::int32_t LEAST_STEPS_LAST_RING = 40000;
// The rings up to this one were answered by the plain search itself, the larger ones by two other
// readings that agree (least_step_answers.cpp).
inline constexpr std::int32_t PLAIN_SEARCH_LAST_RING = 3000;
// LEAST_STEPS[n - 2] is the least step for the ring of n, for n from 2 to LEAST_STEPS_LAST_RING.
extern const std::int32_t LEAST_STEPS[LEAST_STEPS_LAST_RING - 1];
