// tower_sorted: the tallest tower of every case in the tower case file, by a sorted stacking table.
#include "sorted_solver.h"

namespace {

bool sorted_cases(NumberReader& reader, ReportWriter& writer, BatchFailure& failure) {
    return run_tower_cases(reader, writer, failure, solve_sorted, SORTED_MAX_BLOCKS);
}

}  // namespace

int main() { return batch_main("tower_sorted", TOWER_CASE_FILE, sorted_cases); }
