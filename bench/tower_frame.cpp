// tower_frame: the tower programs' frame alone, for the benchmark: the same entry point, case
// loop, reader and writer, with small cases held in groups, but a solver that returns a constant.
// Its time is the floor under both tower programs' times on the same input.
#include "tower_cases.h"

namespace {

constexpr std::int32_t HEIGHT = 1;

std::int64_t solve_constant(std::int32_t, const Block*) {
    return HEIGHT;
}

void solve_constant_group(std::int32_t cases, const std::int32_t*, const Block*,
                          std::int64_t* heights) {
    for (std::int32_t i = 0; i < cases; ++i) heights[i] = HEIGHT;
}

}  // namespace

int main(int argc, char** argv) {
    static constexpr TowerProgram FRAME = {
        .solve = solve_constant, .capacity = MAX_CASE_BLOCKS, .solve_group = solve_constant_group};
    static constexpr BatchProgram PROGRAM = {
        "tower_frame",      TOWER_CASE_FILE,
        TOWER_INPUT_FORMAT, TOWER_ANSWERS "here always the same height.\n",
        run_tower_cases,    &FRAME};
    return batch_main(PROGRAM, argc, argv);
}
