// tower_closure: the tallest tower of every case in the tower case file, by max-plus closure.
#include "closure_solver.h"

namespace {

bool closure_cases(NumberReader& reader, ReportWriter& writer, BatchFailure& failure) {
    return run_tower_cases(reader, writer, failure, solve_closure, CLOSURE_MAX_BLOCKS);
}

}  // namespace

int main() { return batch_main("tower_closure", TOWER_CASE_FILE, closure_cases); }
