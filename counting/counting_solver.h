// The counting-out solver: the survivor test and the search for the least step that leaves
// element 2 last in a ring. Plain functions, no I/O.
#pragma once

#include <cstdint>

#include "counting_kernels.h"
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

// A table of rings answered together, from one walk of the sieve for each group of steps: the
// rings in the order given, and their sizes from 2 up, each once, in increasing order. Large: give
// it static storage.
struct RingTable {
    std::int32_t count = 0;  // rings in the table
    // The size of ring i as given; from table_start on, which of the sizes it has, or a negative
    // mark for a size below 2.
    std::int32_t rings[MAX_TABLE_RINGS];
    std::int32_t distinct = 0;  // sizes from 2 up
    // The sizes in increasing order, each once; once the ring of a size is answered, its answer.
    std::int32_t sizes[MAX_TABLE_RINGS];
    std::uint64_t open[MAX_TABLE_RINGS / 64 + 1];  // bit j set while sizes[j] is open
    std::int32_t first_step = 2;                   // the steps searched, first to last
    std::int32_t last_step = MAX_STEP;
    std::int64_t next_step = 2;  // the steps from first_step before it fail for the rings open
    bool walking = false;        // the sieve walks on
    std::int32_t largest = 0;    // the largest ring open, 0 when none is
    std::int32_t open_count = 0;
    std::int64_t open_sizes = 0;
    std::int32_t first_word = 0;  // no size of the words of open before it is open
    std::int32_t last_open = -1;  // the largest j open
    SieveTable sieve;             // the walk's own view of the table, kept from group to group
};

// What table_step gives for a ring whose answer is not known yet.
inline constexpr std::int32_t TABLE_OPEN = -1;

// Empties the table.
void table_clear(RingTable& table);

// Adds a ring of ring_size after those in the table. REQUIRES: table.count < MAX_TABLE_RINGS.
inline void table_add(RingTable& table, std::int32_t ring_size) {
    table.rings[table.count++] = ring_size;
}

// Starts answering the rings of the table, by the least step from first_step to last_step that
// leaves element 2 last: a ring of 0 or less takes first_step and a ring of 1 none, and the sieve
// takes the others together, each size once, if their sizes add up to SIEVE_SHARE_HALVES halves
// of the largest or more (sieve_pays). REQUIRES: 2 <= first_step <= last_step; no table_start since
// the table was last cleared.
void table_start(RingTable& table, std::int32_t first_step, std::int32_t last_step);

// Walks the sieve, with the walks of the first runnable path, group after group of steps, for
// about work turns of a step through a count or for at least one group; returns true while it
// walks on. It stops once no ring is open, once the rings open no longer pay for it (sieve_pays),
// and after last_step, with every ring open
// then answered with none. The rings it leaves open are for least_step_in from next_step to
// last_step, ring by ring (table_answer). REQUIRES: table_start.
bool table_walk(RingTable& table, std::int64_t work);

// The same with the walks of path.
bool table_walk_on(const CountingPath& path, RingTable& table, std::int64_t work);

// The answer of ring i: its least step, NO_STEP when none of the steps leaves element 2 last, or
// TABLE_OPEN while it is not known. REQUIRES: table_start, 0 <= i < table.count.
std::int32_t table_step(const RingTable& table, std::int32_t i);

// The size of ring i, open. REQUIRES: table_step(table, i) == TABLE_OPEN.
inline std::int32_t table_size(const RingTable& table, std::int32_t i) {
    return table.sizes[table.rings[i]];
}

// Answers ring i, and every ring of its size, with step (NO_STEP for none); for a ring left open
// after the walk. REQUIRES: table_step(table, i) == TABLE_OPEN, the walk over.
void table_answer(RingTable& table, std::int32_t i, std::int32_t step);
