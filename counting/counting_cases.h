// The counting-out file's case loop.
#pragma once

#include "batch_main.h"

// The counting-out file, looked up in the working directory.
inline constexpr char COUNTING_OUT_FILE[] = "brindaloo.in";

// The counting-out case loop, a BatchLoop that takes no context: reads ring sizes until the
// number 0 and writes one answer line per ring, in file order, the least step from 2 to MAX_STEP
// that leaves element 2 last (run_ring_cases says how the rings read are held and answered
// together). An input with no number at all is an empty batch. Refuses a ring of 1 and a ring for
// which no step works; returns false with failure filled in on those and on any other fault.
bool run_counting_cases(NumberReader& reader, ReportWriter& writer, BatchFailure& failure,
                        const void* context);
