// The counting-out solver: the survivor test and the search for the least step that leaves
// element 2 last in a ring. Plain functions, no I/O.
#pragma once

#include <cstdint>

// What a search returns when no step from 2 to 2147483647 leaves element 2 last.
constexpr std::int32_t NO_STEP = 0;

// Runs the survivor test on from a ring of count elements, indexed from element 2 (index 0) in
// ring order, whose next element to go has index next; after each removal the count goes on
// skip elements past the one that took its place. Returns true when element 2 is the last one
// left, false as soon as it would be removed.
// REQUIRES: next < count or count <= 1; count and skip below 2^31.
bool survives_from(std::uint32_t count, std::uint32_t next, std::uint32_t skip);

// The survivor test: true when element 2 is the last one left of a ring of ring_size elements
// after element 1 is removed first and then every step-th element, counting on from the element
// after the one last removed. A ring size of 0 or less removes nothing more and gives true (the
// count of elements left is below 1); a ring of 1 has no element 2 and gives false.
// REQUIRES: step >= 1.
bool second_is_last(std::int32_t ring_size, std::int32_t step);

// The least step from 2 upward for which second_is_last holds, trying the steps one by one.
// Returns NO_STEP for a ring of 1 and when no step up to 2147483647 holds.
std::int32_t least_step_plain(std::int32_t ring_size);

// The same answer as least_step_plain, by the fastest search this machine runs: the AVX2 lanes
// where the processor has AVX2, the portable lanes elsewhere.
std::int32_t least_step(std::int32_t ring_size);
