#include "counting_cases.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "counting_solver.h"
#include "progress.h"

namespace {

constexpr std::int32_t MAX_CASES = std::numeric_limits<std::int32_t>::max();

// The least step for ring_size. With the progress line on, the steps are searched range by range,
// each range about a fraction of a second's work (the turns of a step's test grow with the ring),
// and the line says how far the search has come between them; without it, in one go.
std::int32_t least_step_shown(std::int32_t ring_size) {
    if (!progress_on() || ring_size < 2) return least_step(ring_size);
    constexpr std::int64_t RANGE_WORK = std::int64_t{1} << 27;
    const std::int64_t width = std::max<std::int64_t>(1024, RANGE_WORK / ring_size);
    for (std::int64_t first = 2;; first += width) {
        const std::int64_t last = std::min<std::int64_t>(first + width - 1, MAX_STEP);
        const std::int32_t step = least_step_in(ring_size, static_cast<std::int32_t>(first),
                                                static_cast<std::int32_t>(last));
        if (step != NO_STEP || last == MAX_STEP) return step;
        if (progress_due(width * ring_size)) {
            // The figure that moves first, where a narrow terminal still shows it.
            progress_show("steps to %lld tried, ring %d", static_cast<long long>(last), ring_size);
        }
    }
}

}  // namespace

bool run_counting_cases(NumberReader& reader, ReportWriter& writer, BatchFailure& failure,
                        const void* /*context*/) {
    std::int32_t answered = 0;
    for (;;) {
        std::int32_t ring_size = 0;
        const ReadResult result = read_number(reader, ring_size);
        if (result == ReadResult::read_error) return fail_read(reader, failure);
        if (result == ReadResult::end_of_input) {
            if (answered == 0) return true;
            return fail(failure, "input ends after case %d without the terminating 0", answered);
        }
        if (result == ReadResult::number && ring_size == 0) return true;
        if (answered == MAX_CASES) return fail(failure, "more than %d cases", MAX_CASES);
        const std::int32_t this_case = answered + 1;
        if (result == ReadResult::not_a_number) {
            return fail(failure, "case %d: expected a ring size, found \"%s\"", this_case,
                        reader.found);
        }
        if (result == ReadResult::out_of_range) {
            return fail(failure, "case %d: ring size \"%s\" is out of the 32-bit range", this_case,
                        reader.found);
        }
        if (ring_size == 1) {
            return fail(failure, "case %d: a ring of 1 has no element 2", this_case);
        }
        const std::int32_t step = least_step_shown(ring_size);
        if (step == NO_STEP) {
            return fail(failure, "case %d: no step up to %d leaves element 2 last", this_case,
                        std::numeric_limits<std::int32_t>::max());
        }
        write_number_line(writer, step);
        answered = this_case;
    }
}
