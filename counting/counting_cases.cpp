#include "counting_cases.h"

#include <limits>

#include "counting_solver.h"

namespace {

constexpr std::int32_t MAX_CASES = std::numeric_limits<std::int32_t>::max();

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
        const std::int32_t step = least_step(ring_size);
        if (step == NO_STEP) {
            return fail(failure, "case %d: no step up to %d leaves element 2 last", this_case,
                        std::numeric_limits<std::int32_t>::max());
        }
        write_number_line(writer, step);
        answered = this_case;
    }
}
