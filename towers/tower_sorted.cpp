// tower_sorted: the tallest tower of every case in the tower case file, by a sorted stacking table.
#include "closure_limits.h"
#include "sorted_solver.h"
#include "tower_cases.h"

int main(int argc, char** argv) {
    // A case too large for the table may still fit the closure.
    static constexpr TowerProgram SORTED = {.solve = solve_sorted,
                                            .capacity = SORTED_MAX_BLOCKS,
                                            .solve_group = solve_sorted_group,
                                            .larger_program = "tower_closure",
                                            .larger_capacity = CLOSURE_MAX_BLOCKS};
    static constexpr BatchProgram PROGRAM = {
        "tower_sorted",
        TOWER_CASE_FILE,
        TOWER_INPUT_FORMAT,
        TOWER_ANSWERS
        "found by a table of the tallest tower on each block placement,\n"
        "sorted by base.\n",
        run_tower_cases,
        &SORTED};
    return batch_main(PROGRAM, argc, argv);
}
