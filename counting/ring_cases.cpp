#include "ring_cases.h"

#include <algorithm>

#include "counting_solver.h"
#include "progress.h"

std::int32_t least_step_in_shown(std::int32_t ring_size, std::int32_t first_step,
                                 std::int32_t last_step) {
    if (!progress_on() || ring_size < 2) return least_step_in(ring_size, first_step, last_step);
    constexpr std::int64_t PIECE_WORK = std::int64_t{1} << 27;
    const std::int64_t width = std::max<std::int64_t>(1024, PIECE_WORK / ring_size);
    for (std::int64_t first = first_step;; first += width) {
        const std::int64_t last = std::min<std::int64_t>(first + width - 1, last_step);
        const std::int32_t step = least_step_in(ring_size, static_cast<std::int32_t>(first),
                                                static_cast<std::int32_t>(last));
        if (step != NO_STEP || last == last_step) return step;
        if (progress_due(width * ring_size)) {
            // The figure that moves first, where a narrow terminal still shows it.
            progress_show("steps to %lld tried, ring %d", static_cast<long long>(last), ring_size);
        }
    }
}

bool end_rings(const NumberReader& reader, BatchFailure& failure, ReadResult result,
               std::int32_t ring_size, std::int32_t answered) {
    if (result == ReadResult::read_error) return fail_read(reader, failure);
    if (result == ReadResult::end_of_input) {
        if (answered == 0) return true;
        return fail(failure, "input ends after case %d without the terminating 0", answered);
    }
    if (result == ReadResult::number && ring_size == 0) return true;
    if (answered == MAX_RING_CASES) return fail(failure, "more than %d cases", MAX_RING_CASES);
    const std::int32_t this_case = answered + 1;
    if (result == ReadResult::not_a_number) {
        return fail(failure, "case %d: expected a ring size, found \"%s\"%s", this_case,
                    reader.found, found_note(reader));
    }
    if (result == ReadResult::out_of_range) {
        return fail(failure, "case %d: ring size \"%s\" is out of the 32-bit range", this_case,
                    reader.found);
    }
    return fail(failure, "case %d: a ring of 1 has no element 2", this_case);
}
