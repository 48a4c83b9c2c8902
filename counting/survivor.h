// The survivor loop that the counting-out solver and its lane searches share.
#pragma once

#include <cstdint>

// Runs the survivor test on from a ring of count elements, indexed from element 2 (index 0) in
// ring order, whose next element to go has index next; after each removal the count goes on
// skip elements past the one that took its place. Returns true when element 2 is the last one
// left, false as soon as it would be removed. Built once: its answer does not depend on the
// processor.
// REQUIRES: next < count or count <= 1; count and skip below 2^31.
bool survives_from(std::uint32_t count, std::uint32_t next, std::uint32_t skip);
