#include "counting_cases.h"

#include <cstdint>

#include "counting_solver.h"
#include "ring_cases.h"

namespace {

// The most rings held for the sieve at once: more than a read's worth of the shortest ones is
// never held, since a read that would refill the buffer answers them first.
constexpr std::int32_t MAX_HELD_RINGS = 1 << 16;

// The rings read and not yet answered, where the reader found each (for a message about it), and
// what the sieve found for them.
std::int32_t held_rings[MAX_HELD_RINGS];
std::uint64_t held_tokens[MAX_HELD_RINGS];
RingAnswer answers[MAX_HELD_RINGS];

// Answers the held rings in order, numbered after answered, and writes their answer lines; the
// sieve takes them together, the lane search each one it leaves. Returns false, with failure
// filled in, at a ring for which no step works, after the answers of the rings before it.
bool answer_held(NumberReader& reader, ReportWriter& writer, BatchFailure& failure,
                 std::int32_t& answered, std::int32_t& held) {
    sieve_least_steps(held_rings, held, answers);
    for (std::int32_t i = 0; i < held; ++i) {
        std::int32_t step = answers[i].step;
        if (step == NO_STEP && answers[i].next <= MAX_STEP) {
            step = least_step_in_shown(held_rings[i], static_cast<std::int32_t>(answers[i].next),
                                       MAX_STEP);
        }
        if (step == NO_STEP) {
            // The held rings lie in the buffered bytes, which no read has moved since.
            reader_name_token(reader, held_tokens[i]);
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
        ReadResult result;
        if (held == 0) {
            result = read_number(reader, ring_size);
        } else {
            const ReaderMark mark = reader_try_buffered(reader);
            result = read_number(reader, ring_size);
            if (reader_end_try(reader, mark)) {
                if (!answer_held(reader, writer, failure, answered, held)) return false;
                result = read_number(reader, ring_size);
            }
        }
        if (is_ring_to_answer(result, ring_size) &&
            static_cast<std::int64_t>(answered) + held < MAX_RING_CASES) {
            held_rings[held] = ring_size;
            held_tokens[held++] = reader_token_offset(reader);
            continue;
        }
        // Whatever ends the batch comes after the answers of every ring before it.
        if (!answer_held(reader, writer, failure, answered, held)) return false;
        return end_rings(reader, failure, result, ring_size, answered);
    }
}
