// Fuzzes the tower case loop with the closure solver.
#include "closure_solver.h"
#include "tower_fuzz.h"

namespace {

bool closure_cases(NumberReader& reader, ReportWriter& writer, BatchFailure& failure) {
    return run_tower_cases(reader, writer, failure, solve_closure, CLOSURE_MAX_BLOCKS);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check_tower_loop(closure_cases, CLOSURE_MAX_BLOCKS, data, size);
    return 0;
}
