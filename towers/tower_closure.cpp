// tower_closure: the tallest tower of every case in the tower case file, by max-plus closure.
#include "closure_solver.h"
#include "tower_cases.h"

int main(int argc, char** argv) {
    static constexpr TowerProgram CLOSURE = {
        .solve = solve_closure, .capacity = CLOSURE_MAX_BLOCKS, .solve_group = solve_closure_group};
    static constexpr BatchProgram PROGRAM = {
        "tower_closure",
        TOWER_CASE_FILE,
        TOWER_INPUT_FORMAT,
        TOWER_ANSWERS
        "found by a max-plus closure of the graph of which turned block fits\n"
        "on which.\n",
        run_tower_cases,
        &CLOSURE};
    return batch_main(PROGRAM, argc, argv);
}
