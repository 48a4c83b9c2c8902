#include "ring_cases.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstring>

#include "counting_solver.h"
#include "progress.h"

namespace {

// The rings held, and where each is.
RingTable table;
PositionLog positions;
LineCursor cursor;

// The turns of a step through a count the sieve walks between two looks at its answers and its
// progress: a few milliseconds.
constexpr std::int64_t WALK_WORK = std::int64_t{1} << 26;

// How long the rings of a table are held while more are read without waiting: a file can be long
// or slow to read, and the answers of its first rings must not wait much more than a second for
// its end (the progress clock's hook hands them over within a second more).
constexpr std::int64_t HOLD_NANOSECONDS = 500'000'000;
// When the first ring of the table was read.
std::int64_t held_since = 0;

// The monotonic clock, from the C library (the program links nothing else).
std::int64_t now_nanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Whether a read that refills the reader's buffer may wait for the input: it cannot when the
// input is a file descriptor with something to read now (a regular file always has).
bool read_may_wait(const NumberReader& reader) {
    if (reader.descriptor < 0) return true;
    pollfd ready = {reader.descriptor, POLLIN, 0};
    return poll(&ready, 1, 0) <= 0;
}

void write_step(ReportWriter& writer, std::int32_t step) {
    if (step == NO_STEP) {
        write_text(writer, NO_STEP_IN_RANGE_LINE, sizeof NO_STEP_IN_RANGE_LINE - 1);
    } else {
        write_number_line(writer, step);
    }
}

// Writes the answers known from ring written on, numbered after answered, up to the first that is
// not known. Returns false, with failure filled in, at a ring that has no step where that is a
// refusal.
bool write_known(ReportWriter& writer, BatchFailure& failure, const RingSearch& search,
                 std::int32_t& written, std::int32_t& answered) {
    for (; written < table.count; ++written) {
        const std::int32_t step = table_step(table, written);
        if (step == TABLE_OPEN) return true;
        if (step == NO_STEP && !search.none_line) {
            failure.positioned = true;
            failure.position = logged_position(positions, written);
            return fail(failure, "case %d: no step up to %d leaves element 2 last", answered + 1,
                        search.last_step);
        }
        write_step(writer, step);
        ++answered;
    }
    return true;
}

// Answers the held rings in order, numbered after answered, and writes their answer lines as
// they become known: the sieve takes them together while it pays, the lane search each size it
// leaves. Returns false, with failure filled in, at a ring refused for having no step, after the
// answers of the rings before it.
bool answer_held(ReportWriter& writer, BatchFailure& failure, const RingSearch& search,
                 std::int32_t& answered) {
    if (table.count == 0) return true;
    table_start(table, search.first_step, search.last_step);
    std::int32_t written = 0;
    bool answering = write_known(writer, failure, search, written, answered);
    for (bool walking = table.walking; answering && walking;) {
        const std::int64_t before = table.next_step;
        walking = table_walk(table, WALK_WORK);
        answering = write_known(writer, failure, search, written, answered);
        if (progress_due((table.next_step - before) * table.largest) && walking) {
            // The figure that moves first, where a narrow terminal still shows it.
            progress_show("steps to %lld tried, %d rings open, the largest %d",
                          static_cast<long long>(table.next_step - 1), table.open_count,
                          table.largest);
        }
    }
    // The rings the walk leaves, each size once, in the order of the file.
    for (std::int32_t i = written; answering && i < table.count; ++i) {
        if (table_step(table, i) != TABLE_OPEN) continue;
        const std::int32_t step = least_step_in_shown(
            table_size(table, i), static_cast<std::int32_t>(table.next_step), search.last_step);
        table_answer(table, i, step);
        answering = write_known(writer, failure, search, written, answered);
    }
    table_clear(table);
    clear_positions(positions);
    return answering;
}

// What the reads of the loop under way need to answer the held rings.
struct Loop {
    NumberReader* reader;
    ReportWriter* writer;
    BatchFailure* failure;
    const RingSearch* search;
    std::int32_t* answered;
    ByteSource source;  // the reader's own, which read_after_answering reads
    bool failed;        // answering the held rings has failed: failure says why
};
Loop loop;

// The reader's reads while the loop runs: the held rings are answered first when the read may
// wait, or when they have been held for HOLD_NANOSECONDS.
long read_after_answering(void* /*context*/, char* to, std::size_t max) {
    if (table.count > 0 && !loop.failed &&
        (now_nanoseconds() - held_since >= HOLD_NANOSECONDS || read_may_wait(*loop.reader))) {
        loop.failed = !answer_held(*loop.writer, *loop.failure, *loop.search, *loop.answered);
    }
    return loop.source.read_some(loop.source.context, to, max);
}

// The loop itself, its reads going through read_after_answering.
bool read_rings(NumberReader& reader, ReportWriter& writer, BatchFailure& failure,
                const RingSearch& search, std::int32_t& answered) {
    for (;;) {
        if ((table.count == MAX_TABLE_RINGS ||
             positions.used + POSITION_BYTES > POSITION_LOG_BYTES) &&
            !answer_held(writer, failure, search, answered)) {
            return false;
        }
        std::int32_t ring_size = 0;
        const ReadResult result = read_number(reader, ring_size);
        // A ring refused for having no step comes before whatever this read found.
        if (loop.failed) return false;
        if (is_ring_to_answer(result, ring_size) &&
            static_cast<std::int64_t>(answered) + table.count < MAX_RING_CASES) {
            log_position(positions, reader_position_from(reader, cursor));
            if (table.count == 0) held_since = now_nanoseconds();
            table_add(table, ring_size);
            continue;
        }
        // Whatever ends the batch comes after the answers of every ring before it.
        if (!answer_held(writer, failure, search, answered)) return false;
        return end_rings(reader, failure, result, ring_size, answered);
    }
}

}  // namespace

void log_position(PositionLog& log, TextPosition at) {
    const auto put = [&log](std::uint64_t value) {
        for (; value >= 0x80; value >>= 7) {
            log.bytes[log.used++] = static_cast<std::uint8_t>(value | 0x80);
        }
        log.bytes[log.used++] = static_cast<std::uint8_t>(value);
    };
    put(at.line - log.last_line);
    put(at.column);
    log.last_line = at.line;
    ++log.count;
}

TextPosition logged_position(const PositionLog& log, std::int32_t i) {
    std::size_t at = 0;
    const auto get = [&log, &at]() {
        std::uint64_t value = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t byte = log.bytes[at++];
            value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
            if (byte < 0x80) return value;
        }
    };
    TextPosition position = {0, 0};
    for (std::int32_t n = 0; n <= i; ++n) {
        position.line += get();
        position.column = get();
    }
    return position;
}

bool run_ring_cases(NumberReader& reader, ReportWriter& writer, BatchFailure& failure,
                    const RingSearch& search) {
    std::int32_t answered = 0;
    failure.positioned = false;
    table_clear(table);
    clear_positions(positions);
    cursor = {};
    // The held rings are answered in the reader's own reads, before each one that may wait.
    loop = {&reader, &writer, &failure, &search, &answered, {}, false};
    loop.source = reader_wrap_source(reader, ByteSource{read_after_answering, nullptr});
    const bool finished = read_rings(reader, writer, failure, search, answered);
    reader_wrap_source(reader, loop.source);
    return finished;
}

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
