#include "tower_cases.h"

#include <limits>

#include "progress.h"

namespace {

// The Blocks of the case being read, and their dimensions as read; reused by every case.
Block blocks[MAX_CASE_BLOCKS];
std::int32_t dimensions[3 * MAX_CASE_BLOCKS];

}  // namespace

bool run_tower_cases(NumberReader& reader, ReportWriter& writer, BatchFailure& failure,
                     const void* program) {
    const TowerSolver solve = static_cast<const TowerProgram*>(program)->solve;
    const TowerCaseReport report = static_cast<const TowerProgram*>(program)->report;
    std::int32_t capacity = static_cast<const TowerProgram*>(program)->capacity;
    if (capacity > MAX_CASE_BLOCKS) capacity = MAX_CASE_BLOCKS;
    std::int32_t case_number = 0;
    for (;;) {
        // The case being read; after 2^31 - 1 cases only the terminating 0 may follow.
        const long long this_case = static_cast<long long>(case_number) + 1;
        // The count and, when it fits, the case's dimensions, in one go where the bytes allow.
        const CountedValues counted = read_counted(reader, capacity, 3, dimensions);
        const std::int32_t count = counted.count;
        const std::int32_t got = counted.read;
        const ReadResult result = counted.values_result;
        switch (counted.count_result) {
            case ReadResult::number:
                break;
            case ReadResult::end_of_input:
                if (case_number == 0) return true;
                return fail(failure, "input ends after case %d without the terminating 0",
                            case_number);
            case ReadResult::not_a_number:
                return fail(failure, "case %lld: expected a block count, found \"%s\"", this_case,
                            reader.found);
            case ReadResult::out_of_range:
                return fail(failure, "case %lld: block count \"%s\" is out of the 32-bit range",
                            this_case, reader.found);
            case ReadResult::read_error:
                return fail_read(reader, failure);
        }
        if (count == 0) return true;
        if (case_number == std::numeric_limits<std::int32_t>::max()) {
            return fail(failure, "more than %d cases", case_number);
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
                            "case %lld: expected 3 dimensions for block %d of %d, found \"%s\"",
                            this_case, block, count, reader.found);
            case ReadResult::out_of_range:
                return fail(failure,
                            "case %lld: dimension \"%s\" of block %d of %d is out of the 32-bit "
                            "range",
                            this_case, reader.found, block, count);
            case ReadResult::read_error:
                return fail_read(reader, failure);
        }
        for (std::int32_t i = 0; i < count; ++i) {
            blocks[i] = {dimensions[3 * i], dimensions[3 * i + 1], dimensions[3 * i + 2]};
        }
        case_number = static_cast<std::int32_t>(this_case);
        if (report != nullptr) {
            report(writer, case_number, count, blocks);
        } else {
            write_tower_report(writer, case_number, solve(count, blocks));
        }
        // A case's work grows as its Blocks cubed (the closure) or squared (the table).
        const std::int64_t blocks_read = count > 0 ? count : 0;
        if (progress_due(1 + blocks_read * blocks_read * blocks_read)) {
            progress_show("case %d", case_number);
        }
    }
}
