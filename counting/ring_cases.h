// What the two case loops of counting_out share: the search of one ring with its progress line,
// and the refusals that end a batch of rings.
#pragma once

#include <cstdint>
#include <limits>

#include "batch_main.h"

// The most cases a counting-out file may hold: the case number of a refusal stays in range.
inline constexpr std::int32_t MAX_RING_CASES = std::numeric_limits<std::int32_t>::max();

// Whether a number read is a ring to answer, as opposed to the terminating 0 or a ring of 1.
constexpr bool is_ring_to_answer(ReadResult result, std::int32_t ring_size) {
    return result == ReadResult::number && ring_size != 0 && ring_size != 1;
}

// least_step_in for ring_size over the steps from first_step to last_step; with the progress line
// on, in pieces of about a fraction of a second's work (the turns of a step's test grow with the
// ring), the line saying how far the search has come between them; without it, in one go.
// REQUIRES: 2 <= first_step <= last_step <= MAX_STEP.
std::int32_t least_step_in_shown(std::int32_t ring_size, std::int32_t first_step,
                                 std::int32_t last_step);

// How a batch of rings ends at result, read after answered rings, every one of them answered:
// returns true at the terminating 0 and at the end of an input that holds no number; false, with
// failure filled in, at a fault of the input, at the end of an input without its 0, at a ring of
// 1 and past MAX_RING_CASES.
// REQUIRES: !is_ring_to_answer(result, ring_size) or answered == MAX_RING_CASES.
bool end_rings(const NumberReader& reader, BatchFailure& failure, ReadResult result,
               std::int32_t ring_size, std::int32_t answered);
