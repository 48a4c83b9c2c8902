#include "counting_cases.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "counting_solver.h"
#include "progress.h"

namespace {

constexpr std::int32_t MAX_CASES = std::numeric_limits<std::int32_t>::max();

// The most rings held for the sieve at once: more than a read's worth of the shortest ones is
// never held, since a read that would refill the buffer answers them first.
constexpr std::int32_t MAX_HELD_RINGS = 1 << 16;

// The rings read and not yet answered, where the reader found each (for a message about it), and
// what the sieve found for them.
std::int32_t held_rings[MAX_HELD_RINGS];
std::int64_t held_tokens[MAX_HELD_RINGS];
RingAnswer answers[MAX_HELD_RINGS];

// The least step for ring_size from first_step, every step below it having failed. With the
// progress line on, the steps are searched range by range, each range about a fraction of a
// second's work (the turns of a step's test grow with the ring), and the line says how far the
// search has come between them; without it, in one go.
std::int32_t least_step_shown(std::int32_t ring_size, std::int32_t first_step) {
    if (!progress_on() || ring_size < 2) return least_step_in(ring_size, first_step, MAX_STEP);
    constexpr std::int64_t RANGE_WORK = std::int64_t{1} << 27;
    const std::int64_t width = std::max<std::int64_t>(1024, RANGE_WORK / ring_size);
    for (std::int64_t first = first_step;; first += width) {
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

// Answers the held rings in order, numbered after answered, and writes their answer lines; the
// sieve takes them together, the lane search each one it leaves. Returns false, with failure
// filled in, at a ring for which no step works, after the answers of the rings before it.
bool answer_held(NumberReader& reader, ReportWriter& writer, BatchFailure& failure,
                 std::int32_t& answered, std::int32_t& held) {
    sieve_least_steps(held_rings, held, answers);
    for (std::int32_t i = 0; i < held; ++i) {
        std::int32_t step = answers[i].step;
        if (step == NO_STEP && answers[i].next <= MAX_STEP) {
            step = least_step_shown(held_rings[i], static_cast<std::int32_t>(answers[i].next));
        }
        if (step == NO_STEP) {
            // The held rings lie in the buffered bytes, which no read has moved since.
            reader.token = held_tokens[i];
            held = 0;
            return fail(failure, "case %d: no step up to %d leaves element 2 last", answered + 1,
                        MAX_STEP);
        }
        write_number_line(writer, step);
        ++answered;
    }
    held = 0;
    return true;
}

}  // namespace

bool run_counting_cases(NumberReader& reader, ReportWriter& writer, BatchFailure& failure,
                        const void* /*context*/) {
    std::int32_t answered = 0;
    std::int32_t held = 0;
    for (;;) {
        if (held == MAX_HELD_RINGS && !answer_held(reader, writer, failure, answered, held))
            return false;
        // First only from the buffered bytes while rings are held; when the number goes on past
        // them, the held rings are answered before the reader may wait for the rest (and hand the
        // answers over).
        std::int32_t ring_size = 0;
        const std::size_t start = reader.pos;
        reader.hold = held > 0;
        ReadResult result = read_number(reader, ring_size);
        reader.hold = false;
        if (reader.held) {
            reader.held = false;
            reader.pos = start;
            if (!answer_held(reader, writer, failure, answered, held)) return false;
            result = read_number(reader, ring_size);
        }
        const bool ring = result == ReadResult::number && ring_size != 0 && ring_size != 1;
        if (ring && static_cast<std::int64_t>(answered) + held < MAX_CASES) {
            held_rings[held] = ring_size;
            held_tokens[held++] = reader.token;
            continue;
        }
        // Whatever ends the batch comes after the answers of every ring before it.
        if (!answer_held(reader, writer, failure, answered, held)) return false;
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
        return fail(failure, "case %d: a ring of 1 has no element 2", this_case);
    }
}
