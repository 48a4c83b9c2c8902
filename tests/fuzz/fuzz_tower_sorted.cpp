// Fuzzes the tower case loop with the sorted stacking solver.
#include "sorted_solver.h"
#include "tower_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check_tower_loop(solve_sorted, SORTED_MAX_BLOCKS, data, size);
    return 0;
}
