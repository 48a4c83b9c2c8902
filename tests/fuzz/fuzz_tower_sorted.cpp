// Fuzzes the tower case loop with the sorted stacking solver.
#include "sorted_solver.h"
#include "tower_fuzz.h"

namespace {

bool sorted_cases(NumberReader& reader, ReportWriter& writer, BatchFailure& failure) {
    return run_tower_cases(reader, writer, failure, solve_sorted, SORTED_MAX_BLOCKS);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check_tower_loop(sorted_cases, SORTED_MAX_BLOCKS, data, size);
    return 0;
}
