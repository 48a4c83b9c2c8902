#include "tower_cases.h"

#include <algorithm>
#include <limits>

#include "progress.h"
#include "tower_report.h"

namespace {

// Room for a full group of the largest grouped cases and then one case of any size.
constexpr std::int32_t MAX_HELD_BLOCKS =
    TOWER_GROUP_CASES * TOWER_GROUP_MAX_BLOCKS + MAX_CASE_BLOCKS;

// The Blocks of the cases read and not yet solved, then of the case being read, and their
// dimensions as read; reused by every group.
Block blocks[MAX_HELD_BLOCKS];
std::int32_t dimensions[3 * MAX_HELD_BLOCKS];
// The counts and heights of the cases of a group.
std::int32_t counts[TOWER_GROUP_CASES];
std::int64_t heights[TOWER_GROUP_CASES];

// The cases read and not yet reported.
struct Held {
    std::int32_t cases = 0;
    std::int32_t blocks = 0;
};

// A case's work for the progress line: it grows as its Blocks cubed (the closure) or squared
// (the table).
std::int64_t work_of(std::int32_t count) {
    const std::int64_t blocks_read = count > 0 ? count : 0;
    return 1 + blocks_read * blocks_read * blocks_read;
}

// The same for the cases of a group, at most TOWER_GROUP_MAX_BLOCKS Blocks each, so that the sum
// fits 32 bits and the compiler sums it a vector at a time.
std::int64_t group_work(std::int32_t cases, const std::int32_t* counts) {
    static_assert(TOWER_GROUP_CASES * (1 + TOWER_GROUP_MAX_BLOCKS * TOWER_GROUP_MAX_BLOCKS *
                                               TOWER_GROUP_MAX_BLOCKS) <=
                  std::numeric_limits<std::int32_t>::max());
    std::int32_t work = 0;
    for (std::int32_t i = 0; i < cases; ++i) {
        const std::int32_t blocks_read = counts[i] > 0 ? counts[i] : 0;
        work += 1 + blocks_read * blocks_read * blocks_read;
    }
    return work;
}

// Counts the work of the cases up to case_number for the progress line.
void count_progress(std::int32_t case_number, std::int64_t work) {
    if (progress_due(work)) progress_show("case %d", case_number);
}

// Writes the report line of a case and counts its work.
void write_report(ReportWriter& writer, std::int32_t case_number, std::int32_t count,
                  std::int64_t height) {
    write_tower_report(writer, case_number, height);
    count_progress(case_number, work_of(count));
}

// Solves the held cases together and reports them, numbered after case_number. Their work is
// counted at once: they are all done before anyone could see the line.
void solve_held(const TowerProgram& program, ReportWriter& writer, std::int32_t& case_number,
                Held& held) {
    if (held.cases == 0) return;
    program.solve_group(held.cases, counts, blocks, heights);
    write_tower_reports(writer, case_number + 1, held.cases, heights);
    case_number += held.cases;
    count_progress(case_number, group_work(held.cases, counts));
    held = {};
}

}  // namespace

bool run_tower_cases(NumberReader& reader, ReportWriter& writer, BatchFailure& failure,
                     const void* context) {
    const TowerProgram& program = *static_cast<const TowerProgram*>(context);
    const std::int32_t capacity = std::min(program.capacity, MAX_CASE_BLOCKS);
    // Cases of up to this many Blocks are held for the group solver; none without one, or when
    // the program writes its own lines for each case.
    const bool grouping = program.solve_group != nullptr && program.report == nullptr;
    const std::int32_t group_blocks = std::min(TOWER_GROUP_MAX_BLOCKS, capacity);
    std::int32_t case_number = 0;  // the cases reported
    Held held;
    for (;;) {
        if (held.cases == TOWER_GROUP_CASES) solve_held(program, writer, case_number, held);
        // The case being read; after 2^31 - 1 cases only the terminating 0 may follow.
        const long long this_case = static_cast<long long>(case_number) + held.cases + 1;
        // The count and, when it fits, the case's dimensions, in one go where the bytes allow.
        std::int32_t read_at = held.blocks;  // where the case's Blocks go
        // First only from the buffered bytes; when the case goes on past them, every case read so
        // far is answered before the reader may wait for the rest (and hand the answers over).
        const ReaderMark mark = reader_try_buffered(reader);
        CountedValues counted = {};
        for (bool in_try = true;; in_try = false) {
            counted = read_counted(reader, capacity, 3, dimensions + 3 * read_at);
            if (!in_try || !reader_end_try(reader, mark)) break;
            solve_held(program, writer, case_number, held);
            read_at = 0;
        }
        const std::int32_t count = counted.count;
        const std::int32_t got = counted.read;
        const ReadResult result = counted.values_result;
        const ReadResult count_result = counted.count_result;
        const bool grouped = grouping && count_result == ReadResult::number &&
                             result == ReadResult::number && count <= group_blocks && count != 0 &&
                             this_case <= std::numeric_limits<std::int32_t>::max();
        if (!grouped) solve_held(program, writer, case_number, held);
        switch (count_result) {
            case ReadResult::number:
                break;
            case ReadResult::end_of_input:
                if (case_number == 0) return true;
                return fail(failure, "input ends after case %d without the terminating 0",
                            case_number);
            case ReadResult::not_a_number:
                return fail(failure, "case %lld: expected a block count, found \"%s\"%s", this_case,
                            reader.found, found_note(reader));
            case ReadResult::out_of_range:
                return fail(failure, "case %lld: block count \"%s\" is out of the 32-bit range",
                            this_case, reader.found);
            case ReadResult::read_error:
                return fail_read(reader, failure);
        }
        if (count == 0) return true;
        if (this_case > std::numeric_limits<std::int32_t>::max()) {
            return fail(failure, "more than %d cases", case_number);
        }
        if (count > capacity && program.larger_program != nullptr) {
            return fail(failure, "case %lld has %d blocks; at most %d fit; %s takes %d", this_case,
                        count, capacity, program.larger_program, program.larger_capacity);
        }
        if (count > capacity) {
            return fail(failure, "case %lld has %d blocks; at most %d fit", this_case, count,
                        capacity);
        }
        const std::int32_t block = got / 3 + 1;  // the block being read when a read failed
        switch (result) {
            case ReadResult::number:
                break;
            case ReadResult::end_of_input:
                return fail(failure, "case %lld: input ends in block %d of %d", this_case, block,
                            count);
            case ReadResult::not_a_number:
                return fail(failure,
                            "case %lld: expected 3 dimensions for block %d of %d, found \"%s\"%s",
                            this_case, block, count, reader.found, found_note(reader));
            case ReadResult::out_of_range:
                return fail(failure,
                            "case %lld: dimension \"%s\" of block %d of %d is out of the 32-bit "
                            "range",
                            this_case, reader.found, block, count);
            case ReadResult::read_error:
                return fail_read(reader, failure);
        }
        Block* const case_blocks = blocks + read_at;
        const std::int32_t* const case_dimensions = counted.values;
        for (std::int32_t i = 0; i < count; ++i) {
            case_blocks[i] = {case_dimensions[3 * i], case_dimensions[3 * i + 1],
                              case_dimensions[3 * i + 2]};
        }
        if (grouped) {
            counts[held.cases++] = count;
            if (count > 0) held.blocks += count;
            continue;
        }
        if (program.report != nullptr) {
            program.report(writer, ++case_number, count, case_blocks);
            count_progress(case_number, work_of(count));
        } else {
            write_report(writer, ++case_number, count, program.solve(count, case_blocks));
        }
    }
}
