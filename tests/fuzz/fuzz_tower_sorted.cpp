// Fuzzes the tower case loop with the sorted stacking solver, one case at a time and with small
// cases solved in groups: both must report the same.
#include "sorted_solver.h"
#include "tower_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const LoopRun one_at_a_time = check_tower_loop(solve_sorted, SORTED_MAX_BLOCKS, data, size);
    static constexpr TowerProgram GROUPED = {
        .solve = solve_sorted, .capacity = SORTED_MAX_BLOCKS, .solve_group = solve_sorted_group};
    check_grouped_loop(GROUPED, one_at_a_time, data, size);
    return 0;
}
