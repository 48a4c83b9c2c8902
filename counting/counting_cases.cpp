#include "counting_cases.h"

#include "counting_limits.h"
#include "ring_cases.h"

bool run_counting_cases(NumberReader& reader, ReportWriter& writer, BatchFailure& failure,
                        const void* /*context*/) {
    return run_ring_cases(reader, writer, failure, RingSearch{2, MAX_STEP, false});
}
