// The survivor loop that the counting-out solver and its lane searches share.
#pragma once

#include <cstdint>

// Runs the rest of a survivor test from a state part way through it: a ring of count elements,
// indexed in ring order from element 2 (index 0), of which the one at index next goes next. After
// each removal the element that moved into the freed index is counted first, and the one skip
// elements past it goes next. Returns true when element 2 is the last one
// left, false as soon as it would be removed. Built once: its answer does not depend on the
// processor.
// REQUIRES: next < count or count <= 1; count and skip below 2^31.
bool survives_from(std::uint32_t count, std::uint32_t next, std::uint32_t skip);
