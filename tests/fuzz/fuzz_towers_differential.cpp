// Fuzzes both tower solvers side by side: on every case that both define an answer for (within
// both capacities, positive dimensions, a tower lower than 10^9) they must give the same height.
#include "closure_solver.h"
#include "sorted_solver.h"
#include "tower_fuzz.h"

namespace {

// Positive dimensions and a tower lower than 10^9, which the closure solver decides exactly.
bool both_define(std::int32_t count, const Block* blocks) {
    return count > 0 && expand_and_check_order(count, blocks);
}

std::int32_t solve_both(std::int32_t count, const Block* blocks) {
    const std::int32_t by_closure = solve_closure(count, blocks);
    const std::int32_t by_sorting = solve_sorted(count, blocks);
    require(!both_define(count, blocks) || by_closure == by_sorting, "the two solvers disagree");
    require(count > 0 || by_closure == by_sorting, "a case without blocks is reported differently");
    return by_closure;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check_tower_loop(solve_both, SORTED_MAX_BLOCKS, data, size);
    return 0;
}
