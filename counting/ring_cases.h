// What the two case loops of counting_out share: the loop itself, which holds the rings read and
// answers them together, the search of one ring with its progress line, and the refusals that end
// a batch of rings.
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

// The line of a ring for which no step of a range leaves element 2 last.
inline constexpr char NO_STEP_IN_RANGE_LINE[] = "none\n";

// What a case loop answers each ring with: the least step from first_step to last_step that
// leaves element 2 last; where there is none, the line NO_STEP_IN_RANGE_LINE with none_line, else a
// refusal of the ring ("no step up to ...").
struct RingSearch {
    std::int32_t first_step;
    std::int32_t last_step;
    bool none_line;
};

// The case loop of counting_out: reads ring sizes until the number 0 and writes one answer line
// per ring, in file order, as search says. The rings read are held, as many as a table holds
// (MAX_TABLE_RINGS), and answered together: before any read that may wait for input (a read
// from a source other than a file descriptor, or from one that has nothing to read now) and
// before any read once they have been held half a second, before the message of a fault and at
// the terminating 0. The sieve walks the rings of 2 and more
// together while it pays, each size once; every ring it leaves open is searched on its own from
// where the walk stopped, each size once. Each answer is written as soon as it and all before it
// are known. An input with no number at all is an empty batch. Returns false with failure filled
// in at a ring of 1, at a ring refused for having no step (its message naming where that ring is)
// and on any other fault. REQUIRES: 2 <= first_step <= last_step.
bool run_ring_cases(NumberReader& reader, ReportWriter& writer, BatchFailure& failure,
                    const RingSearch& search);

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

// Where the held rings are in the input, for the message about one of them: a log of their
// positions (reader_position_from counts the lines up to each), a few bytes a ring.
inline constexpr std::size_t POSITION_LOG_BYTES = std::size_t{1} << 22;
struct PositionLog {
    std::size_t used = 0;
    std::int32_t count = 0;
    std::uint64_t last_line = 0;
    std::uint8_t bytes[POSITION_LOG_BYTES];
};

// The room a position takes at most.
inline constexpr std::size_t POSITION_BYTES = 20;

// Appends at. REQUIRES: log.used + POSITION_BYTES <= POSITION_LOG_BYTES.
void log_position(PositionLog& log, TextPosition at);

// The position logged i-th. REQUIRES: 0 <= i < log.count.
TextPosition logged_position(const PositionLog& log, std::int32_t i);

// Empties the log.
inline void clear_positions(PositionLog& log) {
    log.used = 0;
    log.count = 0;
    log.last_line = 0;
}
