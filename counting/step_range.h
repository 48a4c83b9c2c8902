// counting_out's step range: the least step of each ring among the steps of a range, so that the
// steps of one large ring can be searched range by range in separate processes (the earliest
// range that holds a success holds the least step).
#pragma once

#include <cstdint>

#include "batch_main.h"

// A range of candidate steps, first to last; first is 0 when no range is chosen.
struct StepRange {
    std::int32_t first = 0;
    std::int32_t last = 0;
};

// Reads "FIRST-LAST", two numbers of decimal digits alone with 2 <= FIRST <= LAST <= MAX_STEP,
// into range. Returns false, range untouched, for any other text.
bool read_step_range(const char* text, StepRange& range);

// The case loop of a step range, a BatchLoop whose context is the StepRange: reads ring sizes as
// the counting-out case loop does, with the same refusals, holds and answers them together in the
// same way, and writes one line per ring, the least step of the range that leaves element 2 last
// or NO_STEP_IN_RANGE_LINE. REQUIRES: the range is one that read_step_range gives.
bool run_step_range_cases(NumberReader& reader, ReportWriter& writer, BatchFailure& failure,
                          const void* context);
