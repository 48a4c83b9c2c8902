#include "step_range.h"

#include <algorithm>
#include <limits>

#include "counting_solver.h"
#include "progress.h"

namespace {

constexpr std::int32_t MAX_CASES = std::numeric_limits<std::int32_t>::max();

// Reads the decimal digits at text, up to the first other byte, into value; false without a digit
// or past MAX_STEP.
bool read_step(const char*& text, std::int32_t& value) {
    std::int64_t read = 0;
    const char* start = text;
    for (; *text >= '0' && *text <= '9'; ++text) {
        read = read * 10 + (*text - '0');
        if (read > MAX_STEP) return false;
    }
    value = static_cast<std::int32_t>(read);
    return text != start;
}

}  // namespace

bool read_step_range(const char* text, StepRange& range) {
    StepRange read;
    if (!read_step(text, read.first) || *text++ != '-' || !read_step(text, read.last) ||
        *text != '\0') {
        return false;
    }
    if (read.first < 2 || read.last < read.first) return false;
    range = read;
    return true;
}

std::int32_t least_step_in_shown(std::int32_t ring_size, StepRange range) {
    if (!progress_on() || ring_size < 2) return least_step_in(ring_size, range.first, range.last);
    // A piece's work grows with the ring: the turns of a step's test do.
    constexpr std::int64_t PIECE_WORK = std::int64_t{1} << 27;
    const std::int64_t width = std::max<std::int64_t>(1024, PIECE_WORK / ring_size);
    for (std::int64_t first = range.first;; first += width) {
        const std::int64_t last = std::min<std::int64_t>(first + width - 1, range.last);
        const std::int32_t step = least_step_in(ring_size, static_cast<std::int32_t>(first),
                                                static_cast<std::int32_t>(last));
        if (step != NO_STEP || last == range.last) return step;
        if (progress_due(width * ring_size)) {
            progress_show("ring %d: steps up to %lld tried", ring_size,
                          static_cast<long long>(last));
        }
    }
}

bool run_step_range_cases(NumberReader& reader, ReportWriter& writer, BatchFailure& failure,
                          const void* context) {
    const StepRange& range = *static_cast<const StepRange*>(context);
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
            return fail(failure, "case %d: expected a ring size, found \"%s\"%s", this_case,
                        reader.found, found_note(reader));
        }
        if (result == ReadResult::out_of_range) {
            return fail(failure, "case %d: ring size \"%s\" is out of the 32-bit range", this_case,
                        reader.found);
        }
        if (ring_size == 1) {
            return fail(failure, "case %d: a ring of 1 has no element 2", this_case);
        }
        const std::int32_t step = least_step_in_shown(ring_size, range);
        if (step == NO_STEP) {
            write_text(writer, NO_STEP_IN_RANGE_LINE, sizeof NO_STEP_IN_RANGE_LINE - 1);
        } else {
            write_number_line(writer, step);
        }
        answered = this_case;
    }
}
