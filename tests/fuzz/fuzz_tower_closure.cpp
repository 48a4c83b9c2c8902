// Fuzzes the tower case loop with the closure solver.
#include "closure_solver.h"
#include "tower_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check_tower_loop(solve_closure, CLOSURE_MAX_BLOCKS, data, size);
    return 0;
}
